# The whole set-up is `make run` and `make test`.
.PHONY: all deps game everything run test test-asan bench soak pictures sounds fuzz install deb clean

JOBS ?= $(shell nproc)

all: everything

deps:
	@scripts/install-deps

build/release/build.ninja: | deps
	cmake --preset release

# The game alone; tests, benchmarks and tools are built by the targets that
# need them.
game: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target zumbo

everything: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS)

run: game
	./build/release/zumbo

# make install PREFIX=/usr/local DESTDIR=/tmp/stage: the game, its pictures,
# desktop entry, icons, AppStream file and manual page under PREFIX.
PREFIX ?= /usr/local
install: game
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# A Debian package of a build without tests or benchmarks, its dependencies
# found by dpkg-shlibdeps: build/package/zumbo_<version>_<arch>.deb.
deb: deps
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack

test: everything
	ctest --preset release -j $(JOBS)

build/asan/build.ninja: | deps
	cmake --preset asan

# Unit and scripted tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (the end-to-end runs in a window stay in the release build).
test-asan: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) -LE e2e

bench: everything
	bench/run-all build/release

# A long soak: ten million frames of random play, checked after every frame.
SOAK_FRAMES ?= 10000000
soak: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target zumbo-soak
	./build/release/tools/zumbo-soak --frames $(SOAK_FRAMES) --seed 1

# libFuzzer on the picture and archive loaders, each target for FUZZ_SECONDS
# on a fresh copy of tests/fuzz/corpus and tests/fuzz/regressions.
FUZZ_SECONDS ?= 60

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tests/fuzz/run-fuzzers build/fuzz $(FUZZ_SECONDS)

pictures: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target zumbo-make-pictures
	./build/release/tools/zumbo-make-pictures resource packaging/icons

sounds: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target zumbo-make-sounds
	./build/release/tools/zumbo-make-sounds resource

clean:
	rm -rf build

# SPDX-License-Identifier: MIT
# The whole set-up is `make run` and `make test`.
.PHONY: all deps game everything run test test-asan test-tsan test-windows bench soak pictures sounds fuzz install deb web windows serve clean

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

# The web tests (label web) need the page and the node replay tool: make web.
# The Windows tests (label windows) run after make windows: make test-windows.
test: everything web
	ctest --preset release -j $(JOBS) -LE windows

build/asan/build.ninja: | deps
	cmake --preset asan

# Unit and scripted tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (the end-to-end runs in a window stay in the release build).
test-asan: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) -LE 'e2e|web|windows'

build/tsan/build.ninja: | deps
	cmake --preset tsan

# Sound's threads under ThreadSanitizer: the sound unit tests and the
# end-to-end sound test (label sound), the game built for it alone.
test-tsan: deps build/tsan/build.ninja
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

bench: everything web windows
	bench/run-all build/release

# A long soak: ten million frames of random play, checked after every frame.
SOAK_FRAMES ?= 10000000
soak: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target zumbo-soak
	./build/release/tools/zumbo-soak --frames $(SOAK_FRAMES) --seed 1

# libFuzzer on the picture and archive loaders, the replay tool's parsers and
# the files the game reads (records, saved runs, sound setting, WAV), each target for FUZZ_SECONDS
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

# The game as a web page in build/web/ (emscripten, our own backend on the
# browser's APIs), and the replay tool for node beside it. Debian's
# emscripten needs Debian's JavaScript parser when node is not Debian's own.
WEB_ENV = NODE_PATH=/usr/share/nodejs

build/web-cmake/build.ninja: | deps
	$(WEB_ENV) emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release

web: deps build/web-cmake/build.ninja
	$(WEB_ENV) cmake --build build/web-cmake -j $(JOBS) --target web

# The Windows game, cross-built with mingw-w64 on libraries built from
# Debian's sources (cached: scripts/build-windows-deps), packed as
# build/windows/Zumbo-<version>-win64.zip and Zumbo-<version>-setup.exe.
windows: deps
	deps_dir=$$(scripts/build-windows-deps) && cmake --preset windows -DZUMBO_WINDOWS_DEPS="$$deps_dir"
	cmake --build --preset windows -j $(JOBS) --target windows-artefacts

# The Windows programs under Wine against the Linux ones (label windows).
test-windows: everything windows
	ctest --preset release -L windows

# Serves build/web/ to this computer only, for playing: http://127.0.0.1:8000/
serve: web
	python3 -m http.server --bind 127.0.0.1 -d build/web 8000

clean:
	rm -rf build

# The whole set-up is `make run` and `make test`.
.PHONY: all deps run test test-asan bench soak pictures fuzz clean

JOBS ?= $(shell nproc)

all: build/release/zumbo

deps:
	@scripts/install-deps

build/release/build.ninja: | deps
	cmake --preset release

build/release/zumbo: deps build/release/build.ninja FORCE
	cmake --build --preset release -j $(JOBS)

run: build/release/zumbo
	./build/release/zumbo

test: build/release/zumbo
	ctest --preset release -j $(JOBS)

build/asan/build.ninja: | deps
	cmake --preset asan

# Unit and scripted tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (the end-to-end runs in a window stay in the release build).
test-asan: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) -LE e2e

bench: build/release/zumbo
	bench/run-all build/release

# A long soak: ten million frames of random play, checked after every frame.
SOAK_FRAMES ?= 10000000
soak: build/release/zumbo
	./build/release/tools/zumbo-soak --frames $(SOAK_FRAMES) --seed 1

# libFuzzer on the picture and archive loaders, each target for FUZZ_SECONDS
# on a fresh copy of tests/fuzz/corpus and tests/fuzz/regressions.
FUZZ_SECONDS ?= 60

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tests/fuzz/run-fuzzers build/fuzz $(FUZZ_SECONDS)

pictures: build/release/zumbo
	./build/release/tools/zumbo-make-pictures resource

clean:
	rm -rf build

FORCE:

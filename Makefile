# Wraps the install script, CMake and CTest. `make run` and `make test` do all
# their own set-up on a fresh Debian 12 machine.

BUILD_DIR := build
SANITIZE_DIR := build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps build build-sanitize test run bench clean

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j$(JOBS)

# The conversion core, the filter and their tests under AddressSanitizer and
# UBSan, plus the fuzzer, built with clang.
build-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -DQUORBIT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_DIR) -j$(JOBS)

test: build build-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

run: build
	printf 'Hello World, this is Quorbit!\nGoing backwards is good fun.\n' \
		| $(BUILD_DIR)/bin/zibbly --zibbly-case --leet --backwards

bench: build
	$(BUILD_DIR)/bin/convert_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	./bench/filter_bench.sh $(BUILD_DIR)/bin/zibbly

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

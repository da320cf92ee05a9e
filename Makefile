# Wraps the install script, CMake and CTest. `make run` and `make test` do all
# their own set-up on a fresh Debian 12 machine.

BUILD_DIR := build
SANITIZE_DIR := build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build build-sanitize test run bench screenshot pictures package install clean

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
	$(BUILD_DIR)/bin/quorbit

bench: build
	$(BUILD_DIR)/bin/convert_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BUILD_DIR)/bin/run_bench
	./bench/filter_bench.sh $(BUILD_DIR)/bin/zibbly

# The README's picture of the window.
screenshot: build
	cmake --build $(BUILD_DIR) --target screenshot -j$(JOBS)
	mkdir -p docs
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/screenshot docs/screenshot.png

# The Debian package: build/quorbit_1.0-1_amd64.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Installs the programs and their data under $(DESTDIR)$(PREFIX).
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# Redraws the background, help picture and icon in resources/.
pictures: build
	cmake --build $(BUILD_DIR) --target make_pictures -j$(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/make_pictures resources

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

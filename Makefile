# Wraps the install script, CMake and CTest. `make run` and `make test` do all
# their own set-up on a fresh Debian 12 machine.

BUILD_DIR := build
SANITIZE_DIR := build-san
THREAD_SANITIZE_DIR := build-tsan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps deps-run build build-programs build-sanitize build-thread-sanitize test run bench screenshot pictures package install clean

all: build

# What building and running need, and what the tests need too.
deps-run:
	./scripts/install-deps.sh run

deps:
	./scripts/install-deps.sh test

# Everything: the programs, the tests and the benchmarks.
build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DBUILD_TESTING=ON
	cmake --build $(BUILD_DIR) -j$(JOBS)

# Only the two programs and their data.
build-programs: deps-run
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS) --target quorbit zibbly

# The conversion core, the filter and their tests under AddressSanitizer and
# UBSan, plus the fuzzer, built with clang.
build-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -DQUORBIT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_DIR) -j$(JOBS)

# The filter and its worker threads under ThreadSanitizer, built with clang.
build-thread-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(THREAD_SANITIZE_DIR) -DQUORBIT_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(THREAD_SANITIZE_DIR) -j$(JOBS) --target zibbly zibbly_tests workers_tests

test: build build-sanitize build-thread-sanitize
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(THREAD_SANITIZE_DIR) --output-on-failure -j$(JOBS)

# Says so before it builds anything when there is no display to show the
# window on.
run:
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	    echo "make run: no display to show Quorbit on (DISPLAY and WAYLAND_DISPLAY are empty)." >&2; \
	    echo "Run it in a desktop session, or build the programs alone with 'make build-programs'." >&2; \
	    exit 1; \
	fi
	$(MAKE) build-programs
	$(BUILD_DIR)/bin/quorbit

bench: build
	$(BUILD_DIR)/bin/convert_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BUILD_DIR)/bin/run_bench
	$(BUILD_DIR)/bin/text_bench --benchmark_report_aggregates_only=true
	$(BUILD_DIR)/bin/large_text_bench
	./bench/clipboard_bench.sh $(BUILD_DIR)/bin/quorbit
	./bench/filter_bench.sh $(BUILD_DIR)/bin/zibbly
	./bench/thread_bench.sh $(BUILD_DIR)/bin/zibbly

# The README's picture of the window.
screenshot: build
	cmake --build $(BUILD_DIR) --target screenshot -j$(JOBS)
	mkdir -p docs
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/screenshot docs/screenshot.png

# The Debian package: build/quorbit_1.0-1_amd64.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Installs the programs and their data under $(DESTDIR)$(PREFIX).
install: build-programs
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# Redraws the background, help picture and icon in resources/.
pictures: build
	cmake --build $(BUILD_DIR) --target make_pictures -j$(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/make_pictures resources

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(THREAD_SANITIZE_DIR)

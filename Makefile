# The two commands of the setup are `make run` and `make test`; both install what is missing,
# run only what builds and runs the program, test also what the tests need. No other target
# installs anything.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME ?= 60
LSAN := LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp:print_suppressions=0

.PHONY: all deps test-deps build run test test-sanitize fuzz-build fuzz-replay fuzz bench soak \
        screenshots package test-package clean

all: build

deps:
	@sh scripts/install-deps

test-deps:
	@sh scripts/install-deps test

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCURVA_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/curva-transizione

# Every test: unit and flow tests, the end-to-end walk, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets over their seed corpus.
test: test-deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@cat $(BUILD_DIR)/e2e/figures.txt
	$(MAKE) --no-print-directory test-package test-sanitize fuzz-replay

test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCURVA_SANITIZE=ON \
	    -DCURVA_WERROR=$(WERROR) >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(LSAN) ctest --output-on-failure -L unit -j $(JOBS)

fuzz-build:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCURVA_FUZZ=ON \
	    -DCURVA_WERROR=$(WERROR) >/dev/null
	cmake --build build-fuzz -j $(JOBS)

fuzz-replay: fuzz-build
	$(LSAN) ./build-fuzz/tests/fuzz/fuzz_field_reader tests/fuzz/corpus/field/*
	$(LSAN) ./build-fuzz/tests/fuzz/fuzz_plot tests/fuzz/corpus/plot/*
	@echo "fuzz replay: 2 passed, 0 failed"

# Fuzzes each target for FUZZ_TIME seconds, from a copy of the seed corpus; fails on any report.
fuzz: fuzz-build
	rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus && cp -r tests/fuzz/corpus/* build-fuzz/corpus/
	$(LSAN) ./build-fuzz/tests/fuzz/fuzz_field_reader -max_total_time=$(FUZZ_TIME) build-fuzz/corpus/field
	$(LSAN) ./build-fuzz/tests/fuzz/fuzz_plot -max_total_time=$(FUZZ_TIME) -timeout=30 build-fuzz/corpus/plot

# The Debian package, with its dependencies worked out from the linked libraries.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

test-package: package
	bash tests/package/check.sh $(BUILD_DIR)

bench: build
	./$(BUILD_DIR)/bench/bench_plot

soak: build
	./$(BUILD_DIR)/bench/soak

# Pictures of the four screens, taken in the end-to-end walk, for the README.
screenshots: build
	WALK_SCREENSHOTS=docs bash tests/e2e/walk.sh ./$(BUILD_DIR)/curva-transizione $(BUILD_DIR)/e2e

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz

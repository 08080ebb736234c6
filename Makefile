# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the setup are `make run` and `make test`; both install what is missing,
# run only what builds and runs the program, test also what the tests need. No other target
# installs anything. The builds are CMake's presets (CMakePresets.json).
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME ?= 60
LSAN := LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp:print_suppressions=0
# Quiet sub-makes: no "Entering directory" lines.
QUIET := -- --no-print-directory

.PHONY: all deps test-deps build program build-dev run test test-default test-sanitize fuzz-build fuzz-replay \
        fuzz bench soak screenshots dist package test-package test-desktops clean

all: build

deps:
	@sh scripts/install-deps

test-deps:
	@sh scripts/install-deps test

# The program and its unit tests; with what build/ was configured with before (make test's
# end-to-end tests and benchmarks) too.
build:
	@cmake --preset default -DCURVA_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset default -j $(JOBS) $(QUIET)

# The program alone, which is all that make run builds.
program:
	@cmake --preset default -DCURVA_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset default -j $(JOBS) --target curva-transizione $(QUIET)

# Also the end-to-end tests and the benchmarks (the dev preset, in build/ as well): they need
# what make test installs.
build-dev:
	@cmake --preset dev -DCURVA_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset dev -j $(JOBS) $(QUIET)

run: deps
	@$(MAKE) --no-print-directory program
	./build/curva-transizione

# Every test, each part in turn, and one closing line that says whether all of them passed.
test: test-deps
	@bash scripts/run-tests "$(MAKE) --no-print-directory"

test-default: build-dev
	@ctest --preset default -j $(JOBS) -LE more-desktops
	@cat build/e2e/figures.txt

# The screens' end-to-end test on every desktop that tests/e2e/desktop.sh starts, one after another.
test-desktops: test-deps build-dev
	@ctest --preset default -L desktops --output-on-failure

test-sanitize:
	@cmake --preset sanitize -DCURVA_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset sanitize -j $(JOBS) $(QUIET)
	@$(LSAN) ctest --preset sanitize -j $(JOBS)

fuzz-build:
	@cmake --preset fuzz -DCURVA_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) $(QUIET)

fuzz-replay: fuzz-build
	@for t in field_reader:field plot:plot; do \
	    $(LSAN) ./build-fuzz/tests/fuzz/fuzz_$${t%%:*} tests/fuzz/corpus/$${t#*:}/* \
	        >build-fuzz/replay-$${t#*:}.log 2>&1 || { cat build-fuzz/replay-$${t#*:}.log; exit 1; }; \
	done
	@echo "fuzz replay: 2 passed, 0 failed"

# Fuzzes each target for FUZZ_TIME seconds, from a copy of the seed corpus; fails on any report.
fuzz: fuzz-build
	rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus && cp -r tests/fuzz/corpus/* build-fuzz/corpus/
	$(LSAN) ./build-fuzz/tests/fuzz/fuzz_field_reader -max_total_time=$(FUZZ_TIME) build-fuzz/corpus/field
	$(LSAN) ./build-fuzz/tests/fuzz/fuzz_plot -max_total_time=$(FUZZ_TIME) -timeout=30 build-fuzz/corpus/plot

# The release's source tarball, build/dist/curva-transizione-VERSION.tar.xz, from the commit
# DIST_REF (HEAD unless given, e.g. DIST_REF=v1.1.0): the same bytes from the same commit.
DIST_REF ?= HEAD
dist:
	@bash scripts/dist build/dist $(DIST_REF)

# The Debian source package and the binary packages built from it by dpkg-buildpackage, as
# Debian builds them (debian/), from a copy of the working tree: all of it in build/deb/.
package:
	@bash scripts/build-package build/deb

# The package check. It makes the package itself, so make test checks what make package makes.
test-package: package
	@bash tests/package/check.sh build/deb

bench: build-dev
	./build/bench/bench_plot

soak: build-dev
	./build/bench/soak

# Pictures of the four screens, taken in the end-to-end walk, for the README.
screenshots: build-dev
	WALK_SCREENSHOTS=docs bash tests/e2e/xserver.sh bash tests/e2e/walk.sh \
	    ./build/curva-transizione build/e2e

clean:
	rm -rf build build-asan build-fuzz

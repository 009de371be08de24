# make run   install what is missing, build the program, its data and the stand-in
#            (not the tests), start the program in a private profile against the
#            local stand-in of the web services (see README)
# make test  install what is missing, build, run every test
# make package  build, then the Debian package build/hobbelstane_VERSION_ARCH.deb
#            (cpack -G DEB; see README)
# make bench build and run every benchmark to its end (not part of make test),
#            then print one table of the figures: each with its reference, its
#            target, whether it is met and the load average its program ran at
#            (flagged above half the cores), the benchmarks that stopped on an
#            error, skipped themselves or left out a figure, and each benchmark's
#            wall time (at most 3 minutes each, 30 in all); BENCH_FILTER picks
#            benchmarks by name;
#            BENCH_FULL=1 runs the full sweeps of sizes besides those the targets
#            are set at
# make bench-build  build every benchmark without running one (CI does, so that
#            they cannot rot)
# make fuzz  build the fuzz targets with clang into build-fuzz/ and run each for
#            FUZZ_SECONDS (default 60) or FUZZ_RUNS inputs, whichever ends first
#            when both are given, FUZZ_JOBS (default 4) at once; FUZZ_TARGETS
#            picks some by name, FUZZ_TIMEOUT sets the seconds an input may
#            take (default 10)
# make fuzz-build  build the fuzz targets with clang without running them (CI
#            does, so that a change clang refuses fails there)
# make fuzz-replay  build the fuzz targets' replay programs into build/fuzz/ (not
#            part of make test; CI builds them so that they cannot rot)
# SANITIZE=thread (or address, undefined) builds in build-SANITIZE/ with that sanitizer.

SANITIZE ?=
BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR := $(if $(SANITIZE),build-$(SANITIZE),build)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?=
FUZZ_RUNS ?=
FUZZ_TARGETS ?=
FUZZ_TIMEOUT ?=
FUZZ_JOBS ?=

# Sanitizer runs (the build's own tools and the tests) run under the options
# and suppressions scripts/sanitizer-env sets, the one place they are written
# (scripts/run-whole takes the same for a sanitizer build).
SANITIZER_ENV := $(if $(SANITIZE),env HB_SANITIZE=$(SANITIZE) $(CURDIR)/scripts/sanitizer-env)

# The compiler cache must not see the checkout's path, so that a fresh clone
# elsewhere (as in CI) still hits the cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_DIR ?= $(HOME)/.cache/ccache
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE ?= 5G

.PHONY: deps configure build test run package bench bench-build fuzz fuzz-build fuzz-replay clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DHB_SANITIZE=$(SANITIZE) \
		-DHB_BUILD_BENCH=$(if $(filter bench bench-build,$(MAKECMDGOALS)),ON,OFF) > $(BUILD_DIR).configure.log \
		|| (cat $(BUILD_DIR).configure.log; exit 1)

# The build runs tools of its own (the shipped templates, samples and
# previews are drawn by programs built here): built with the sanitizer, they
# run under the same options as the tests.
build: configure
	@$(SANITIZER_ENV) cmake --build $(BUILD_DIR) -j $(JOBS)

# Each test process draws with one llvmpipe thread: with one per core
# (Mesa's default) every frame of a small view or dialog wakes them all,
# and ctest already runs JOBS processes at once. The command sweep took
# 378 -> 297 CPU-s so; what a frame shows does not depend on the count.
# The benchmarks keep Mesa's default.
test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen LP_NUM_THREADS=1 $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# The program, its data and the stand-in only: the tests build in make test.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target hb-run
	@exec $(BUILD_DIR)/src/app/hb-run --profile $(CURDIR)/$(BUILD_DIR)/run-profile

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# Each benchmark appends its figures to the report file (see bench/BenchReport.h);
# one that fails or crashes is named in the table and the run goes on to the rest,
# so that the table is whole; the target fails at the end if any did.
BENCH_REPORT := $(CURDIR)/$(BUILD_DIR)/bench-report.tsv
# Each program's own results (Google Benchmark's JSON), where the summary reads the
# benchmarks that stopped on an error or skipped themselves.
BENCH_RESULTS := $(CURDIR)/$(BUILD_DIR)/bench-results
BENCH_FILTER ?=
BENCH_FULL ?=

bench: bench-build
	@rm -f $(BENCH_REPORT); rm -rf $(BENCH_RESULTS); mkdir -p $(BENCH_RESULTS); failed=0; begin=$$(date +%s%N); \
	printf 'cores\t%s\n' "$$(nproc)" >> $(BENCH_REPORT); \
	for b in $(BUILD_DIR)/bench/*_bench; do \
		case "$$b" in *$(BENCH_FILTER)*) ;; *) continue ;; esac; \
		if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; name=$$(basename $$b); \
			printf 'load\t%s\tstart\t%s\n' "$$name" "$$(cut -d' ' -f1 /proc/loadavg)" >> $(BENCH_REPORT); \
			printf 'results\t%s\t%s\n' "$$name" "$(BENCH_RESULTS)/$$name.json" >> $(BENCH_REPORT); \
			start=$$(date +%s%N); \
			HB_BENCH_REPORT=$(BENCH_REPORT) BENCH_FULL=$(BENCH_FULL) "$$b" \
				--benchmark_out=$(BENCH_RESULTS)/$$name.json --benchmark_out_format=json; rc=$$?; \
			printf 'wall\t%s\t%s\n' "$$name" "$$(( ($$(date +%s%N) - start) / 1000000 ))" >> $(BENCH_REPORT); \
			printf 'load\t%s\tend\t%s\n' "$$name" "$$(cut -d' ' -f1 /proc/loadavg)" >> $(BENCH_REPORT); \
			if [ $$rc -ne 0 ]; then failed=1; \
				printf 'exit\t%s\t%s\n' "$$(basename $$b)" "$$rc" >> $(BENCH_REPORT); fi; \
		fi; \
	done; \
	printf 'total\t%s\n' "$$(( ($$(date +%s%N) - begin) / 1000000 ))" >> $(BENCH_REPORT); \
	BENCH_FULL=$(BENCH_FULL) scripts/bench-summary $(BENCH_REPORT) || failed=1; exit $$failed

bench-build: configure
	@$(SANITIZER_ENV) cmake --build $(BUILD_DIR) -j $(JOBS) --target bench_all

fuzz-replay: configure
	@$(SANITIZER_ENV) cmake --build $(BUILD_DIR) -j $(JOBS) --target fuzz_all

fuzz-build: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHB_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > build-fuzz.configure.log \
		|| (cat build-fuzz.configure.log; exit 1)
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_TIMEOUT=$(FUZZ_TIMEOUT) FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzz build-fuzz $(FUZZ_TARGETS)

clean:
	rm -rf build build-* build*.configure.log

# Top-level commands (see README.md):
#   make run    build and start the program
#   make test   install what is missing, build, run every test (under ASan + UBSan)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build/release
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
# SAMPLE names one of the files of data/program/samples.
SAMPLE ?= beach_hpge.chn

.PHONY: all deps build asan test run bench fuzz-smoke clean

all: build

deps:
	./scripts/install-deps.sh

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVALIN_SANITIZE=ON -DKORVALIN_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The tests run once, under the sanitizers; the optimised tree is built too so that
# the programs and benchmarks compile without warnings in the form users run.
test: deps asan build
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	@if [ -d fuzz ]; then $(MAKE) fuzz-smoke; fi

fuzz-smoke:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVALIN_FUZZ=ON -DKORVALIN_BUILD_TESTS=OFF -DKORVALIN_BUILD_BENCH=OFF -DKORVALIN_BUILD_SDL=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target korvalin_fuzz_targets
	./fuzz/smoke.sh $(FUZZ_BUILD)/bin

# The sample runs from a folder of the build tree: start-up changes into the
# spectrum's folder, so Roi/Save and File/Write leave their files there, never
# in the clone. The build copies the sample beside the program (bin/samples).
RUN_DIR ?= $(BUILD)/run
SAMPLE_NAME := $(notdir $(SAMPLE))

run: build
	@mkdir -p $(RUN_DIR)
	@if [ -f $(BUILD)/bin/samples/$(SAMPLE_NAME) ]; then \
	  cp $(BUILD)/bin/samples/$(SAMPLE_NAME) $(RUN_DIR)/ && \
	  cd $(RUN_DIR) && $(abspath $(BUILD))/bin/korvalin /Ortec $(SAMPLE_NAME); \
	else cd $(RUN_DIR) && $(abspath $(BUILD))/bin/korvalin; fi

bench: build
	for b in $(BUILD)/bin/*_bench; do $$b; done

clean:
	rm -rf build

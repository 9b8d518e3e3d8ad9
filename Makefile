# Quick start:  make run   builds and starts Tovira on an example plan
#               make test  builds and runs every test
# Both install missing Debian packages first (tools/install-deps.sh).

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
EXAMPLE    ?= examples/gates.pic
# Seconds each fuzz target runs; every target runs even after one fails.
FUZZ_SECONDS ?= 30
# Only the fuzz targets: the tests are built and run by the other builds.
FUZZ_TARGETS := $(patsubst fuzz/%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))

.PHONY: deps build test test-asan run bench fuzz clean

deps:
	@bash tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DTOVIRA_SANITIZE=ON -DTOVIRA_UI=OFF -DTOVIRA_BENCH=OFF

# The core tests again under AddressSanitizer and UBSan, including the fuzz corpus replays.
test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) -L core --output-on-failure

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	$(MAKE) --no-print-directory test-asan

run: build
	$(BUILD)/tovira $(EXAMPLE)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x $$b ] && $$b; done

# More seeds for the differential test of random plans (screen against gpsim),
# per shard; DIFFERENTIAL_FIRST_SEED=n runs fresh ones.
DIFFERENTIAL_SEEDS ?= 500

fuzz: build
	DIFFERENTIAL_SEEDS=$(DIFFERENTIAL_SEEDS) ctest --test-dir $(BUILD) -R DifferentialPlan -j $(JOBS) --output-on-failure
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTOVIRA_FUZZ=ON -DTOVIRA_UI=OFF -DTOVIRA_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target picdat $(FUZZ_TARGETS)
	@failed=""; \
	for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  n=$$(basename $$f | sed 's/^fuzz_//'); \
	  mkdir -p $(FUZZ_BUILD)/found/$$n $(FUZZ_BUILD)/crashes/$$n; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_BUILD)/crashes/$$n/ \
	    $(FUZZ_BUILD)/found/$$n fuzz/corpus/$$n || failed="$$failed $$n"; \
	done; \
	if [ -n "$$failed" ]; then \
	  echo "fuzz targets that failed (inputs in $(FUZZ_BUILD)/crashes/<target>):$$failed"; exit 1; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

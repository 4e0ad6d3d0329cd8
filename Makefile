# Thin wrappers over CMake. Each target bootstraps the Debian packages first.
JOBS     ?= $(shell nproc)
SANITIZE ?= address,undefined
ARGS     ?=
# What the desktop host's scripted player does in `make run`: the demo's
# script, host/demo.txt (its press list and its time cap; the run ends by
# itself once the script is done).
RUN_ARGS ?= --script host/demo.txt
# A named demo: `make run DEMO=<name>` runs the devserver on
# tools/devserver/scenarios/<name>.txt (the default scenario when the demo
# has none of its own) and the host with the script beside it,
# tools/devserver/scenarios/<name>.script (host options, one a line, a whole
# list), in place of RUN_ARGS.
DEMO ?=
ifneq ($(DEMO),)
DEMO_SCRIPT := tools/devserver/scenarios/$(DEMO).script
ifeq ($(wildcard $(DEMO_SCRIPT)),)
$(error no demo "$(DEMO)": $(DEMO_SCRIPT) is missing)
endif
DEVSERVER_ARGS := --scenario $(firstword $(wildcard tools/devserver/scenarios/$(DEMO).txt) tools/devserver/scenarios/default.txt)
RUN_ARGS := --script $(DEMO_SCRIPT)
endif
FUZZ_SECONDS ?= 20
DEVSERVER_PORT ?= 18600
DEVSERVER_HTTP_PORT ?= 18601

# The ThreadSanitizer build covers the threaded tests only (ctest label
# "threads": the session, receiver and start-up tests).
ifeq ($(SANITIZE),thread)
TEST_DIR := build/debug-tsan
TEST_BUILD_TARGET := --target tests_threads
TEST_SELECT := -L threads
else
TEST_DIR := build/debug-asan
TEST_BUILD_TARGET :=
TEST_SELECT :=
endif

.PHONY: all run test bench fuzz clean bootstrap

all: test

bootstrap:
	@scripts/bootstrap

test: bootstrap
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=$(SANITIZE) -DGAME_BUILD_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS) $(TEST_BUILD_TARGET)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) $(TEST_SELECT) $(CTEST_ARGS)

run: bootstrap
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target host devserver
	@build/release/tools/devserver/devserver --port $(DEVSERVER_PORT) --http-port $(DEVSERVER_HTTP_PORT) $(DEVSERVER_ARGS) & \
	  server=$$!; trap 'kill $$server 2>/dev/null; wait $$server 2>/dev/null' EXIT; \
	  sleep 0.3; build/release/host/host --server 127.0.0.1:$(DEVSERVER_PORT) \
	    --http-port $(DEVSERVER_HTTP_PORT) $(RUN_ARGS) $(ARGS)

bench: bootstrap
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=ON
	cmake --build build/release -j $(JOBS)
	@set -e; out=build/release/bench-output; rm -rf $$out; mkdir -p $$out; \
	for b in build/release/bench/bench_*; do \
	  echo "== $$b"; f=$$out/$${b##*/}.txt; \
	  if $$b --benchmark_min_time=0.1 > $$f 2>&1; then cat $$f; else cat $$f; exit 1; fi; \
	done; \
	echo "==== the goals of every bench"; \
	for f in $$out/*.txt; do sed -n '/^---- goals$$/,$$p' $$f | tail -n +2; done

fuzz:
	@BOOTSTRAP_FUZZ=1 scripts/bootstrap
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DGAME_SANITIZE=address,undefined -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	@stopped=; for f in build/fuzz/fuzz/fuzz_*; do \
	  name=$${f##*/fuzz_}; mkdir -p build/fuzz/corpus/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  mkdir -p build/fuzz/artifacts/$$name; \
	  dict=; if [ -f fuzz/$$name.dict ]; then dict=-dict=fuzz/$$name.dict; fi; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$dict \
	    -artifact_prefix=build/fuzz/artifacts/$$name/ build/fuzz/corpus/$$name fuzz/corpus/$$name \
	    || { echo "== $$name stopped (exit status $$?), its input in build/fuzz/artifacts/$$name/"; \
	         stopped="$$stopped $$name"; }; \
	done; \
	if [ -n "$$stopped" ]; then echo "== stopped:$$stopped"; exit 1; fi

clean:
	rm -rf build

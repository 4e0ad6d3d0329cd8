# Thin wrappers over CMake. Each target bootstraps the Debian packages first.
JOBS     ?= $(shell nproc)
SANITIZE ?= address,undefined
ARGS     ?=
# What the desktop host's scripted player does in `make run`: accept the
# permission prompt (first run only), enter the game and confirm the
# remembered server; close the login notices and the attack notice; tap
# through the first task's talk (three lines on its text box), confirm the
# suggested name and press the shop the guide points at; then the next
# task's skip on the task panel, the activities button and the activity
# screen's close button.
# Then a campaign battle: the battle menu and its campaign entry (the stage
# map opens once the stages arrive), stage 1 and its pop-up's attack; the
# battle screen replaces base, map, menu and pop-up, troops are held onto a
# free tile at the edge of the stage's map for 2 s, the speed button (as far
# as the VIP level allows); the battle runs to its end, the settlement plays
# and the player touches its leaving text (a victory's or a defeat's) and is
# back on the home base.
RUN_ARGS ?= --seconds 240 --press acceptBtn --press btn_login --press ok_btn \
  --press clost_btn --press AttackLayer \
  --press '\#1027/\#1' --press '\#1027/\#1' --press '\#1027/\#1' \
  --press commit_btn --press btn_shop \
  --press task_show_btn --press activity_btn --press ActivityLayer/close_btn \
  --press btn_attack --press '\#1017/\#7' --press button_1 \
  --press button_attack --hold-tile 27,14,2 --press btn_acc \
  --press zdjs_back_btn --press zdjs_back_btn1
# A named demo: `make run DEMO=<name>` runs the devserver on
# tools/devserver/scenarios/<name>.txt (the default scenario when the demo
# has none of its own) and the host with the options of <name>.args beside
# it (one a line: the option, a space, its value; a whole list, in place of
# RUN_ARGS).
DEMO ?=
ifneq ($(DEMO),)
DEMO_ARGS_FILE := tools/devserver/scenarios/$(DEMO).args
ifeq ($(wildcard $(DEMO_ARGS_FILE)),)
$(error no demo "$(DEMO)": $(DEMO_ARGS_FILE) is missing)
endif
DEMO_SCENARIO := $(firstword $(wildcard tools/devserver/scenarios/$(DEMO).txt) tools/devserver/scenarios/default.txt)
DEVSERVER_ARGS := --scenario $(DEMO_SCENARIO)
RUN_ARGS :=
# Collects the options into the shell's "$@", skipping blank and comment lines.
DEMO_READ = while read -r opt val; do case "$$opt" in ''|[\#]*) continue;; esac; \
  if [ -n "$$val" ]; then set -- "$$@" "$$opt" "$$val"; else set -- "$$@" "$$opt"; fi; \
  done < $(DEMO_ARGS_FILE);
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
	  set --; $(DEMO_READ) \
	  sleep 0.3; build/release/host/host --server 127.0.0.1:$(DEVSERVER_PORT) \
	    --http-port $(DEVSERVER_HTTP_PORT) $(RUN_ARGS) "$$@" $(ARGS)

bench: bootstrap
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=ON
	cmake --build build/release -j $(JOBS)
	@set -e; for b in build/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.1; done

fuzz:
	@BOOTSTRAP_FUZZ=1 scripts/bootstrap
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DGAME_SANITIZE=address,undefined -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	@set -e; for f in build/fuzz/fuzz/fuzz_*; do \
	  name=$${f##*/fuzz_}; mkdir -p build/fuzz/corpus/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  mkdir -p build/fuzz/artifacts/$$name; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/artifacts/$$name/ build/fuzz/corpus/$$name fuzz/corpus/$$name; \
	done

clean:
	rm -rf build

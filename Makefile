# The two set-up commands: `make run` and `make test`.
# `make run` builds only what the program needs to start; `make test` builds everything.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test test-sanitize build-sanitize test-tsan deps configure program build bench soak clean

run: program
	./$(BUILD_DIR)/bin/varnel6

# The end-to-end tests on a paced pseudo-terminal mostly wait: all their shards at a time.
WIRE_JOBS ?= 22

# The line histories' first seed: new each commit, taken from its hash; a
# fixed one where there is no repository (a source tarball).
HISTORY_SEED ?= $(shell test -e $(CURDIR)/.git && h=$$(git -C $(CURDIR) rev-parse --short=8 HEAD 2>/dev/null) && echo $$((0x$$h)) || echo 1)

test: build
	@echo "line histories from seed $(HISTORY_SEED)"
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen VARNEL_HISTORY_SEED=$(HISTORY_SEED) ctest -L suite --output-on-failure -j$(JOBS)
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -L wire --output-on-failure -j$(WIRE_JOBS)

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
build-sanitize: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=ON -DVARNEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD_DIR) -j$(JOBS)

test-sanitize: build-sanitize
	cd $(ASAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  VARNEL_HISTORIES=500 VARNEL_HISTORY_SEED=$(HISTORY_SEED) \
	  ctest -L suite --output-on-failure -j$(JOBS)

# Many more seeded line histories than the suite runs: HISTORIES of them
# from SEED (by default one never run before, from the time: a million
# seeds a second apart), SOAK_JOBS processes at a time.
HISTORIES ?= 1000000
SEED ?= $(shell echo $$(( $$(date +%s) * 1000000 )))
SOAK_JOBS ?= $(JOBS)
soak: build
	bash scripts/soak $(BUILD_DIR) $(HISTORIES) $(SEED) $(SOAK_JOBS)


# The tests of the line and of the live views, where the in-process
# simulated instrument serves a pseudo-terminal from a thread of its own,
# under ThreadSanitizer (not in CI): the tests scripts/tsan-tests names.
# Suppressions, each with its reason, in tests/tsan.supp.
TSAN_FILTER = $(shell sh scripts/tsan-tests)

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNEL_TSAN=ON -DVARNEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD_DIR) -j$(JOBS) --target varnel_tests
	cd $(TSAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1 \
	  bin/varnel_tests --gtest_brief=1 --gtest_filter='$(TSAN_FILTER)'

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# The program with what it loads at start: its control modules, the support
# library, the register database and the help page.
program: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target varnel6

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

bench: build
	for b in $(BUILD_DIR)/bin/bench_*; do $$b; done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(TSAN_BUILD_DIR)

# KESH: build, run and test. `make run` starts the shell, `make test` runs
# everything the CI runs. Both install missing Debian packages first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_TARGETS := $(basename $(notdir $(wildcard tests/fuzz/*_fuzz.cpp)))

.PHONY: all deps build run test unit-test sanitize-test fuzz-test format format-check tidy bench clean

all: build

deps:
	@./.ci/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DKESH_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/kesh

unit-test: build
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

sanitize-test: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DKESH_WERROR=ON -DKESH_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) -j$(JOBS) --output-on-failure

fuzz-test: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKESH_FUZZ=ON -DKESH_TESTS=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)
	@set -e; shopt -s nullglob; for src in tests/fuzz/*_fuzz.cpp; do \
	  name=$$(basename $$src .cpp); \
	  echo "== fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  ./$(FUZZ_BUILD)/tests/fuzz/$$name -seed=1 -artifact_prefix=$(FUZZ_BUILD)/ -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -rss_limit_mb=2048 $(FUZZ_BUILD)/corpus/$$name; \
	done

# The C++ sources the formatter and the checks look at.
SOURCES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 2>/dev/null || \
            find src tests bench tools -name '*.cpp' -o -name '*.h')

# Rewrites every source file in the project's layout (.clang-format).
format: deps
	clang-format -i $(SOURCES)

# Fails when a file is not in the project's layout; `make format` mends it.
format-check: deps
	@clang-format --dry-run --Werror $(SOURCES) || \
	  { echo "format-check: the files above are not formatted; run make format" >&2; exit 1; }

# clang-tidy's bugprone, performance and complexity checks (.clang-tidy):
# warnings only, they never fail the build.
tidy: build
	@git ls-files 'src/*.cpp' | xargs -P$(JOBS) -n8 clang-tidy -p $(BUILD) --quiet 2>/dev/null | grep -A3 'warning:' || true

test: unit-test sanitize-test fuzz-test tidy format-check

bench: build
	./bench/run_all.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)

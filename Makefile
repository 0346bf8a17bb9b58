# make test: install what is missing, configure, build, run every test.
# make demo: the main job against the simulated phone lab (builds only the programs it runs).
# make fuzz: each fuzzer for FUZZ_SECONDS (default 60).
# make bench: every benchmark, each against its goal (not part of make test).
# make package: the Debian packages telvira and telvira-lab in $(BUILD)/packages.
#
# Each step prints one line ("build ...... 42 s"); its output is in $(BUILD)/logs/<step>.log and
# is shown in full when the step fails. A new step is one line:
#	@scripts/step NAME COMMAND [ARGS...]
BUILD ?= build
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)
STEP := scripts/step
export STEP_LOG_DIR := $(BUILD)/logs
# New build trees are made with Ninja (scripts/install-deps installs it): it starts the next
# compile sooner than make's recursive makefiles. A tree made earlier keeps its generator.
export CMAKE_GENERATOR ?= Ninja

.PHONY: all deps configure build test demo package bench clean format fuzz

all: build

deps:
	@$(STEP) deps scripts/install-deps

configure: deps
	@$(STEP) configure cmake -S . -B $(BUILD) -DTELVIRA_WERROR=$(WERROR)

build: configure
	@$(STEP) build cmake --build $(BUILD) -j $(JOBS)

# The plain tree's tests, then the sanitizer trees' and the fuzzers', each tree built while the
# one before it is tested (scripts/every-test).
test: build
	@FUZZ_BUILD=$(BUILD)-fuzz JOBS=$(JOBS) FUZZ_SECONDS=10 scripts/every-test $(BUILD)

demo: configure
	@$(STEP) build-demo cmake --build $(BUILD) -j $(JOBS) --target demo_programs
	@scripts/demo $(BUILD)

package: build
	@$(STEP) --show 'package: ' package cmake --build $(BUILD) --target package

fuzz: deps
	@FUZZ_BUILD=$(BUILD)-fuzz JOBS=$(JOBS) FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) scripts/fuzz-tests

# Every benchmark (each bench-* program of $(BUILD)/bin), one after another; fails when one
# misses its goal. How a benchmark reports: bench/README.md.
bench: build
	@scripts/benches $(BUILD)/bin

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)

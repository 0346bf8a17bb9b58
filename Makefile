# make test: install what is missing, configure, build, run every test.
# make demo: the main job against the simulated phone lab.
# make fuzz: each fuzzer for FUZZ_SECONDS (default 60).
BUILD ?= build
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)

.PHONY: all deps configure build test demo bench clean format fuzz

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DTELVIRA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900
	@FUZZ_BUILD=$(BUILD)-fuzz JOBS=$(JOBS) FUZZ_SECONDS=10 scripts/fuzz-tests

demo: build
	@scripts/demo $(BUILD)

fuzz: deps
	@FUZZ_BUILD=$(BUILD)-fuzz JOBS=$(JOBS) FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) scripts/fuzz-tests

bench: build
	@for b in $(BUILD)/bench/*/bench-*; do echo "== $$b"; $$b || exit 1; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)

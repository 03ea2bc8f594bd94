# Developer commands. `make test` installs what is missing, builds both
# targets and runs every test; `make run ARGS="..."` runs the Windows program
# under Wine in a sandbox with a stub RustDesk installed. `make unit` builds
# the native tree and runs its unit tests alone; FILTER="Suite.*" picks tests
# by GoogleTest's --gtest_filter.
ARGS ?=
FILTER ?=
NATIVE_DIR = $${BUILD_ROOT:-build}/native

.PHONY: all build bootstrap test unit run fuzz screenshots dist bench clean

all: build

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	@scripts/build.sh native
	@scripts/build.sh windows

test: bootstrap
	@scripts/test.sh

# With a filter the test program runs directly, so its own report shows;
# without one ctest runs its shards side by side.
unit: bootstrap
	@scripts/build.sh native
	@if [ -n '$(FILTER)' ]; then \
	  $(NATIVE_DIR)/tests/unit_tests --gtest_filter='$(FILTER)'; \
	else \
	  ctest --test-dir $(NATIVE_DIR) -R '^unit_tests\.' -j"$$(nproc)" --output-on-failure; \
	fi

run: bootstrap
	@scripts/build.sh windows
	@scripts/run.sh $(ARGS)

screenshots: bootstrap
	@scripts/screenshots.sh

clean:
	rm -rf build dist

dist: bootstrap
	@scripts/build.sh windows
	@scripts/dist.sh

# Runs the rewrite fuzzer for FUZZ_SECONDS (default 60).
fuzz: bootstrap
	@fuzz/run.sh

bench: bootstrap
	@scripts/bench.sh

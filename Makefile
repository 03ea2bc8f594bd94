# Developer commands. `make test` installs what is missing, builds both
# targets and runs every test; `make run ARGS="..."` runs the Windows program
# under Wine in a sandbox with a stub RustDesk installed.
ARGS ?=

.PHONY: all build bootstrap test run fuzz screenshots dist bench clean

all: build

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	@scripts/build.sh native
	@scripts/build.sh windows

test: bootstrap
	@scripts/test.sh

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

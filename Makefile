# Thin wrapper over CMake. `make` builds the programs, the engine library
# and the application (optimised; no tests or benchmarks) and renders the
# bundled example piece with the built `tonvel` (`make example`);
# `make install` builds and installs the programs under PREFIX;
# `make test` installs dependencies and builds and runs every test in the
# sanitizer build; `make bench` runs the benchmarks; `make fuzz` builds the
# libFuzzer targets with clang; `make ci` is what CI runs (the tests, and the
# benchmarks and fuzz targets built, not run, all with warnings as errors);
# `make tsan` runs the tests that drive the engine from two threads under
# ThreadSanitizer (by hand: it is not part of `make ci`).
JOBS ?= $(shell nproc)
CMAKE ?= cmake
# Extra CMake options of the test and fuzz builds (`make ci` sets them).
TEST_OPTIONS ?=
FUZZ_OPTIONS ?=
# Where `make fuzz` builds (CI builds its unoptimised check elsewhere).
FUZZ_DIR ?= build/fuzz
# The tests `make tsan` runs: every test whose name says it uses a second
# thread.
TSAN_FILTER ?= *Thread*
# Where `make install` puts the programs (PREFIX/bin).
PREFIX ?= /usr/local

.PHONY: all deps release-configure release example install test test-release bench fuzz tsan ci clean

all: example

deps:
	@./scripts/install-deps

# The release build is configured whole, but `make` builds only the
# programs, the library and the application (target tonvel_programs): the
# tests and benchmarks, about half the steps, wait for the goals that use
# them.
release-configure: deps
	$(CMAKE) -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release

release: release-configure
	$(CMAKE) --build build/release -j $(JOBS) --target tonvel_programs

# The bundled example rendered offline into an audio file (no sound device
# needed); `tonvel render` prints where it wrote it and its loudness.
EXAMPLE ?= Examples/first_light.tonvel
EXAMPLE_OUT ?= build/first_light.wav

example: release
	build/release/bin/tonvel render $(EXAMPLE) -o $(EXAMPLE_OUT) --force

install: release
	$(CMAKE) --install build/release --prefix $(PREFIX)

test: deps
	$(CMAKE) -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTONVEL_SANITIZE=ON -DTONVEL_BENCH=OFF -DTONVEL_WERROR=OFF -DTONVEL_PCH=ON -DTONVEL_UNITY=ON \
	  $(TEST_OPTIONS)
	$(CMAKE) --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

test-release: release-configure
	$(CMAKE) --build build/release -j $(JOBS)
	cd build/release && ctest --output-on-failure -j $(JOBS)

bench: release-configure
	$(CMAKE) --build build/release -j $(JOBS) --target tonvel_bench_all
	@for b in build/release/bench/tonvel_bench_*; do echo "== $$b"; $$b; done

fuzz: deps
	$(CMAKE) -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTONVEL_FUZZ=ON -DTONVEL_TESTS=OFF -DTONVEL_BENCH=OFF \
	  -DTONVEL_APP=OFF -DTONVEL_WERROR=OFF $(FUZZ_OPTIONS)
	$(CMAKE) --build $(FUZZ_DIR) -j $(JOBS) --target tonvel_fuzz_all

# Only the runtime and render test binaries are built; halt_on_error makes a
# reported race fail the run.
tsan: deps
	$(CMAKE) -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTONVEL_TSAN=ON -DTONVEL_BENCH=OFF -DTONVEL_APP=OFF -DTONVEL_WERROR=OFF
	$(CMAKE) --build build/tsan -j $(JOBS) --target tonvel_runtime_tests tonvel_render_tests
	for t in build/tsan/engine/tonvel-runtime/tonvel_runtime_tests \
	         build/tsan/engine/tonvel-render/tonvel_render_tests; do \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	    $$t --gtest_brief=1 --gtest_filter='$(TSAN_FILTER)' || exit 1; \
	done

# The benchmarks are built in the test build (sanitizers on, not run), which
# compiles every benchmark without a second build of the engine. The fuzz
# targets are only compiled here, so they are built unoptimised, a few
# sources per unit, in a folder of their own (`make fuzz` keeps its optimised
# build in build/fuzz).
ci:
	$(MAKE) test TEST_OPTIONS="-DTONVEL_BENCH=ON -DTONVEL_WERROR=ON"
	$(MAKE) fuzz FUZZ_DIR=build/fuzz-ci \
	  FUZZ_OPTIONS="-DTONVEL_WERROR=ON -DTONVEL_UNITY=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0"

clean:
	rm -rf build

# Thin wrapper over CMake. `make` builds everything (optimised);
# `make test` installs dependencies and builds and runs every test in the
# sanitizer build; `make bench` runs the benchmarks; `make fuzz` builds the
# libFuzzer targets with clang.
JOBS ?= $(shell nproc)
CMAKE ?= cmake

.PHONY: all deps release test test-release bench fuzz clean

all: release

deps:
	@./scripts/install-deps

release: deps
	$(CMAKE) -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build/release -j $(JOBS)

test: deps
	$(CMAKE) -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTONVEL_SANITIZE=ON -DTONVEL_BENCH=OFF
	$(CMAKE) --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

test-release: release
	cd build/release && ctest --output-on-failure -j $(JOBS)

bench: release
	@for b in build/release/bench/tonvel_bench_*; do echo "== $$b"; $$b; done

fuzz: deps
	$(CMAKE) -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTONVEL_FUZZ=ON -DTONVEL_TESTS=OFF -DTONVEL_BENCH=OFF -DTONVEL_APP=OFF
	$(CMAKE) --build build/fuzz -j $(JOBS) --target tonvel_fuzz_all

clean:
	rm -rf build

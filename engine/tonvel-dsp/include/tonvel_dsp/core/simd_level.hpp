#pragma once
// Instruction sets that hot loops are compiled for, chosen at run time.
//
// The default build targets the x86-64 baseline (SSE2); a loop that is worth
// it is compiled a second time for AVX2 with [[gnu::target("avx2")]] (and
// where it pays, a third time for AVX-512 with "avx512f") and picked when
// the processor has it. The levels are ordered: code without a version for
// a level runs the widest version below it. Both builds must do the same IEEE
// operations in the same order on every value (the project turns
// contraction into fused multiply-adds off, and the vector types of
// lanes.hpp compute each lane as a float would), so the choice changes the
// speed and never a result.

#include <cstdint>

namespace tonvel_dsp::core {

enum class SimdLevel : uint8_t { Baseline, Avx2, Avx512 };

bool simd_level_supported(SimdLevel level);
// The widest supported level.
SimdLevel best_simd_level();

}  // namespace tonvel_dsp::core

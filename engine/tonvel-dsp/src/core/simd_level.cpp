// Run-time choice of the instruction set for the hot loops.

#include "tonvel_dsp/core/simd_level.hpp"

#include <initializer_list>

namespace tonvel_dsp::core {

bool simd_level_supported(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx512:
      // Also checks that the system saves the AVX-512 registers.
      return __builtin_cpu_supports("avx512f");
    case SimdLevel::Avx2:
      // Also checks that the system saves the AVX registers.
      return __builtin_cpu_supports("avx2");
    case SimdLevel::Baseline:
      return true;
  }
  return false;
}

SimdLevel best_simd_level() {
  for (SimdLevel level : {SimdLevel::Avx512, SimdLevel::Avx2}) {
    if (simd_level_supported(level)) return level;
  }
  return SimdLevel::Baseline;
}

}  // namespace tonvel_dsp::core

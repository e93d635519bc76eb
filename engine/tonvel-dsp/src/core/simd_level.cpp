// Run-time choice of the instruction set for the hot loops.

#include "core/simd_level.hpp"

namespace tonvel_dsp::core {

bool simd_level_supported(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx2:
      // Also checks that the system saves the AVX registers.
      return __builtin_cpu_supports("avx2");
    case SimdLevel::Baseline:
      return true;
  }
  return false;
}

SimdLevel best_simd_level() {
  return simd_level_supported(SimdLevel::Avx2) ? SimdLevel::Avx2 : SimdLevel::Baseline;
}

}  // namespace tonvel_dsp::core

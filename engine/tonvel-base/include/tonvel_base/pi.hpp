#pragma once
// π for every module: in double, and as the 32-bit constants the per-sample
// code uses (3.1415927f and 6.2831855f, the floats nearest π and 2π).

#include <numbers>

namespace tonvel_base {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * kPi;

namespace f32 {
inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * kPi;
static_assert(kPi == 3.1415927f && kTwoPi == 6.2831855f);
}  // namespace f32

}  // namespace tonvel_base

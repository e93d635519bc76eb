#pragma once
// Limiting a value to a range on the audio thread, where nothing may throw.
//
// The project's checked clamp reports bounds in the wrong order as an
// internal fault, which is an exception; DSP code calls these instead. Bounds
// known when the code is compiled are checked by the compiler. A bound that
// depends on the sample rate (0.49·rate) is ordered by the rate the caller
// accepted in `prepare`. Whatever the bounds, the result is defined and
// nothing is thrown: for ordered bounds it is exactly std::clamp's, and a NaN
// value passes through unchanged, as with std::clamp.

namespace tonvel_dsp::core {

// v limited to [lo, hi]; lo is returned when v < lo, hi when hi < v.
constexpr float clamp(float v, float lo, float hi) noexcept {
  return v < lo ? lo : (hi < v ? hi : v);
}

// v limited to the constant range [Lo, Hi], whose order the compiler checks.
template <float Lo, float Hi>
constexpr float clamp(float v) noexcept {
  static_assert(Lo <= Hi, "clamp bounds in the wrong order");
  return clamp(v, Lo, Hi);
}

}  // namespace tonvel_dsp::core

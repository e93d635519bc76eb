#pragma once
// Limiting a value to a range on the audio thread, where nothing may throw.
//
// The project's checked clamp reports bounds in the wrong order as an
// internal fault, which is an exception; DSP code calls these instead. Bounds
// known when the code is compiled are written as `bounds(lo, hi)`, which the
// compiler evaluates and checks. A bound that depends on the sample rate
// (0.49·rate) is ordered by the rate the caller accepted in `prepare`.
// Whatever the bounds, the result is defined and nothing is thrown: for
// ordered bounds it is exactly std::clamp's, and a NaN value passes through
// unchanged, as with std::clamp.

namespace tonvel_dsp::core {

// A range fixed when the code is compiled.
struct Bounds {
  float lo;
  float hi;
};

namespace detail {
// Never defined and not constexpr: reaching it while the compiler evaluates
// `bounds` stops the build.
void clamp_bounds_in_the_wrong_order();
}  // namespace detail

// The constant range [lo, hi]; bounds in the wrong order (or NaN) do not
// compile, since a call is always evaluated by the compiler.
consteval Bounds bounds(float lo, float hi) {
  if (!(lo <= hi)) detail::clamp_bounds_in_the_wrong_order();
  return {lo, hi};
}

// v limited to [lo, hi]; lo is returned when v < lo, hi when hi < v.
constexpr float clamp(float v, float lo, float hi) noexcept {
  return v < lo ? lo : (hi < v ? hi : v);
}

// v limited to a constant range made by `bounds`.
constexpr float clamp(float v, Bounds b) noexcept { return clamp(v, b.lo, b.hi); }

// std::fmax(v, bound) and std::fmin(v, bound) for a bound that is not NaN,
// without the library call a per-sample loop cannot afford: a NaN v gives
// the bound, as the library does, and so do equal values (+0 against -0),
// as the x86-64 library's maxss and minss do.
constexpr float at_least(float v, float bound) noexcept { return v > bound ? v : bound; }
constexpr float at_most(float v, float bound) noexcept { return v < bound ? v : bound; }

}  // namespace tonvel_dsp::core

#pragma once
// The trapezoidal (zero-delay feedback) state-variable filter. It gives
// low-pass, band-pass and high-pass at once and stays stable when its cutoff
// is modulated every sample, because set keeps the integrator states.

#include <cmath>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::filter {

struct SvfOutput {
  float low;
  float band;
  float high;
};

struct Svf {
  float g = 0.0f;  // tan of the warped cutoff
  float k = 1.4144272f;  // damping, 1/Q
  float a1 = 0.0f;
  float a2 = 0.0f;
  float a3 = 0.0f;
  float ic1eq = 0.0f;
  float ic2eq = 0.0f;
  float sample_rate = 48000.0f;

  // Cutoff min(0.49·rate, 1000) Hz, Q 0.707, states 0.
  explicit Svf(float rate);
  Svf() : Svf(48000.0f) {}

  // Cutoff in Hz, limited to [5, 0.49·rate] (the caller guarantees a rate of at
  // least about 10.2 Hz; below it the cutoff is 0.49·rate, and nothing throws
  // on the audio thread; a NaN cutoff counts as 5 Hz); k = 1/Q. The states are
  // kept.
  void set(float cutoff, float damping) {
    const float fc = core::clamp(core::at_least(cutoff, 5.0f), 5.0f, 0.49f * sample_rate);
    g = std::tan(tonvel_base::f32::kPi * fc / sample_rate);
    k = damping;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }

  // The coefficients of `other`, a filter at the same rate, as set would
  // give them for its cutoff and damping; the states are kept. Saves the
  // tangent when two channels share one cutoff.
  void set_like(const Svf& other) {
    g = other.g;
    k = other.k;
    a1 = other.a1;
    a2 = other.a2;
    a3 = other.a3;
  }

  SvfOutput tick(float x) {
    const float e3 = x - ic2eq;
    const float e1 = a1 * ic1eq + a2 * e3;
    const float e2 = ic2eq + a2 * ic1eq + a3 * e3;
    ic1eq = core::flush(2.0f * e1 - ic1eq);
    ic2eq = core::flush(2.0f * e2 - ic2eq);
    return {e2, e1, x - k * e1 - e2};
  }
};

// Filters side by side, one per lane, each ticking exactly as Svf::tick.
// SvfLanesOf<V> works on any lane type of lanes.hpp, its vectors going in and
// out by reference (see lanes.hpp); SvfLanes is the four-lane form.
template <class V>
struct SvfLanesOutputOf {
  V low;
  V band;
  V high;
};

template <class V>
struct SvfLanesOf {
  V k{}, a1{}, a2{}, a3{};
  V ic1eq{}, ic2eq{};

  [[gnu::always_inline]] void tick(SvfLanesOutputOf<V>& out, const V& x) {
    const V e3 = x - ic2eq;
    const V e1 = a1 * ic1eq + a2 * e3;
    const V e2 = ic2eq + a2 * ic1eq + a3 * e3;
    core::flush_of(ic1eq, 2.0f * e1 - ic1eq);
    core::flush_of(ic2eq, 2.0f * e2 - ic2eq);
    out = {e2, e1, x - k * e1 - e2};
  }

  // The four-lane form returns its outputs.
  SvfLanesOutputOf<V> tick(V x) {
    SvfLanesOutputOf<V> out;
    tick(out, x);
    return out;
  }
};

using SvfLanesOutput = SvfLanesOutputOf<core::Lanes>;
using SvfLanes = SvfLanesOf<core::Lanes>;

}  // namespace tonvel_dsp::filter

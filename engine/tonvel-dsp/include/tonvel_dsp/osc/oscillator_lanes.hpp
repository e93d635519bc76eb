#pragma once
// Oscillators of one shape side by side, one per lane: each lane does
// exactly the operations of Oscillator::tick_pm on its own phase, increment
// and pulse width, so its output is that oscillator's, bit for bit. Both
// branches of a polyBLEP are computed and the right one selected per lane.
//
// OscillatorLanesOf<V> works on any lane type of lanes.hpp; the wider ones
// are only for functions built for their instruction set, and their vectors
// go in and out by reference (see lanes.hpp). OscillatorLanes is the
// four-lane form.

#include <cmath>
#include <cstdint>

#include "tonvel_base/pi.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"

namespace tonvel_dsp::osc {

// poly_blep of each lane.
template <class V>
[[gnu::always_inline]] inline void poly_blep_of(V& out, const V& u, const V& dt) {
  const V end = 1.0f - dt;
  // Most samples are far from a step in every one of four or eight lanes,
  // and skipping the division pays. In sixteen lanes some lane is near a
  // step too often: the mispredicted branch costs more than the division.
  if (core::kLanesOf<V> < 16 && !core::any_lane_of_either(u < dt, u > end)) {
    out = V{};
    return;
  }
  // A lane near the start uses u / dt, one near the end (u − 1) / dt: the
  // numerator is chosen first, in the order of the choice of the result,
  // so one division serves both.
  const V x = (u < dt ? u : u - 1.0f) / dt;
  const V near_start = 2.0f * x - x * x - 1.0f;
  const V near_end = x * x + 2.0f * x + 1.0f;
  out = u < dt ? near_start : (u > end ? near_end : V{});
}

// poly_blamp of each lane.
template <class V>
[[gnu::always_inline]] inline void poly_blamp_of(V& out, const V& u, const V& dt) {
  const V end = 1.0f - dt;
  if (core::kLanesOf<V> < 16 && !core::any_lane_of_either(u < dt, u > end)) {
    out = V{};
    return;
  }
  // One division per lane, as in poly_blep_of.
  const V x = (u < dt ? u : u - 1.0f) / dt;
  const V rising = 1.0f - x;
  const V falling = x + 1.0f;
  const V near_start = rising * rising * rising / 6.0f;
  const V near_end = falling * falling * falling / 6.0f;
  out = u < dt ? near_start : (u > end ? near_end : V{});
}

inline core::Lanes poly_blep_lanes(core::Lanes u, core::Lanes dt) {
  core::Lanes out;
  poly_blep_of(out, u, dt);
  return out;
}

inline core::Lanes poly_blamp_lanes(core::Lanes u, core::Lanes dt) {
  core::Lanes out;
  poly_blamp_of(out, u, dt);
  return out;
}

// The increment Oscillator::set_freq gives each lane's frequency at each
// lane's sample rate: the same division and limits.
template <class V>
[[gnu::always_inline]] inline void increment_of(V& out, const V& freq, const V& sample_rate) {
  const V ratio = freq / sample_rate;
  V most;
  core::splat(most, 0.49f);
  // core::at_least(x, 0) then core::at_most(x, 0.49), lane by lane.
  const V at_least = ratio > V{} ? ratio : V{};
  out = at_least < most ? at_least : most;
}

inline core::Lanes increment_lanes(core::Lanes freq, core::Lanes sample_rate) {
  core::Lanes out;
  increment_of(out, freq, sample_rate);
  return out;
}

template <class V>
struct OscillatorLanesOf {
  V phase{};
  V increment{};
  V pulse_width{};
  uint8_t shape = Oscillator::kSine;

  // Oscillator::tick_pm of each lane.
  [[gnu::always_inline]] void tick_pm(V& out) {
    const V t = phase;
    const V dt = increment;
    V one;
    core::splat(one, 1.0f);
    switch (shape) {
      case Oscillator::kSine: {
        // The library sine has no lane form: one call per lane.
        float at[core::kLanesOf<V>];
        const V x = tonvel_base::f32::kTwoPi * t;
        std::memcpy(at, &x, sizeof at);
        for (float& a : at) a = std::sin(a);
        std::memcpy(&out, at, sizeof out);
        break;
      }
      case Oscillator::kTriangle: {
        V t2 = t + 0.5f;
        t2 = t2 >= one ? t2 - 1.0f : t2;
        V fold, blamp1, blamp2;
        core::abs_of(fold, 2.0f * t - 1.0f);
        poly_blamp_of(blamp1, t, dt);
        poly_blamp_of(blamp2, t2, dt);
        out = 2.0f * fold - 1.0f - 8.0f * dt * blamp1 + 8.0f * dt * blamp2;
        break;
      }
      case Oscillator::kSaw: {
        V blep;
        poly_blep_of(blep, t, dt);
        out = (2.0f * t - 1.0f) - blep;
        break;
      }
      default: {
        V w;
        if (shape == Oscillator::kSquare) {
          core::splat(w, 0.5f);
        } else {
          w = pulse_width;
        }
        V minus_one;
        core::splat(minus_one, -1.0f);
        const V naive = t < w ? one : minus_one;
        V t2 = t + 1.0f - w;
        t2 = t2 >= one ? t2 - 1.0f : t2;
        V blep1, blep2;
        poly_blep_of(blep1, t, dt);
        poly_blep_of(blep2, t2, dt);
        out = naive + blep1 - blep2 - (2.0f * w - 1.0f);
        break;
      }
    }
    phase = phase + increment;
    phase = phase >= one ? phase - 1.0f : phase;
  }

  // The four-lane form returns its output.
  V tick_pm() {
    V out;
    tick_pm(out);
    return out;
  }
};

using OscillatorLanes = OscillatorLanesOf<core::Lanes>;

}  // namespace tonvel_dsp::osc

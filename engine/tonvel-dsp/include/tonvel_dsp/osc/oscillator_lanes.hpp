#pragma once
// Four oscillators of one shape side by side, one per lane: each lane does
// exactly the operations of Oscillator::tick_pm on its own phase, increment
// and pulse width, so its output is that oscillator's, bit for bit. Both
// branches of a polyBLEP are computed and the right one selected per lane.

#include <cmath>
#include <cstdint>

#include "tonvel_base/pi.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"

namespace tonvel_dsp::osc {

// poly_blep of each lane.
inline core::Lanes poly_blep_lanes(core::Lanes u, core::Lanes dt) {
  using core::Lanes;
  const core::LaneMask at_start = u < dt;
  const core::LaneMask at_end = u > 1.0f - dt;
  // Most samples are far from a step in every lane.
  if (!core::any_lane(at_start | at_end)) return Lanes{};
  const Lanes rising = u / dt;
  const Lanes falling = (u - 1.0f) / dt;
  const Lanes near_start = 2.0f * rising - rising * rising - 1.0f;
  const Lanes near_end = falling * falling + 2.0f * falling + 1.0f;
  return at_start ? near_start : (at_end ? near_end : Lanes{});
}

// poly_blamp of each lane.
inline core::Lanes poly_blamp_lanes(core::Lanes u, core::Lanes dt) {
  using core::Lanes;
  const core::LaneMask at_start = u < dt;
  const core::LaneMask at_end = u > 1.0f - dt;
  if (!core::any_lane(at_start | at_end)) return Lanes{};
  const Lanes rising = 1.0f - u / dt;
  const Lanes falling = (u - 1.0f) / dt + 1.0f;
  const Lanes near_start = rising * rising * rising / 6.0f;
  const Lanes near_end = falling * falling * falling / 6.0f;
  return at_start ? near_start : (at_end ? near_end : Lanes{});
}

struct OscillatorLanes {
  core::Lanes phase{};
  core::Lanes increment{};
  core::Lanes pulse_width{};
  uint8_t shape = Oscillator::kSine;

  // Oscillator::tick_pm of each lane.
  core::Lanes tick_pm() {
    using core::all_lanes;
    using core::Lanes;
    const Lanes t = phase;
    const Lanes dt = increment;
    Lanes out;
    switch (shape) {
      case Oscillator::kSine: {
        // The library sine has no lane form: one call per lane.
        alignas(16) float at[core::kLaneCount];
        core::store_lanes(at, tonvel_base::f32::kTwoPi * t);
        for (float& x : at) x = std::sin(x);
        out = core::load_lanes(at);
        break;
      }
      case Oscillator::kTriangle: {
        Lanes t2 = t + 0.5f;
        t2 = t2 >= all_lanes(1.0f) ? t2 - 1.0f : t2;
        out = 2.0f * core::abs_lanes(2.0f * t - 1.0f) - 1.0f - 8.0f * dt * poly_blamp_lanes(t, dt) +
              8.0f * dt * poly_blamp_lanes(t2, dt);
        break;
      }
      case Oscillator::kSaw:
        out = (2.0f * t - 1.0f) - poly_blep_lanes(t, dt);
        break;
      default: {
        const Lanes w = shape == Oscillator::kSquare ? all_lanes(0.5f) : pulse_width;
        const Lanes naive = t < w ? all_lanes(1.0f) : all_lanes(-1.0f);
        Lanes t2 = t + 1.0f - w;
        t2 = t2 >= all_lanes(1.0f) ? t2 - 1.0f : t2;
        out = naive + poly_blep_lanes(t, dt) - poly_blep_lanes(t2, dt) - (2.0f * w - 1.0f);
        break;
      }
    }
    phase = phase + increment;
    phase = phase >= all_lanes(1.0f) ? phase - 1.0f : phase;
    return out;
  }
};

}  // namespace tonvel_dsp::osc

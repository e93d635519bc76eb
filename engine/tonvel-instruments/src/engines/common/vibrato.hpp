#pragma once
// The shared vibrato: a sine pitch deviation whose depth (semitones) fades in
// over `vibrato.delay`, growing with the square of the ramp.

#include <algorithm>

#include "engines/common/sin_turns.hpp"

namespace tonvel_instruments::engines::common {

struct Vibrato {
  float phase = 0.0f;  // turns
  float increment = 0.0f;
  float amount = 1.0f;
  float ramp = 0.0f;
  float ramp_increment = 0.0f;

  // At note start, from `vibrato.rate` (Hz) and `vibrato.delay` (seconds).
  void start(float rate_hz, float delay_seconds, float sample_rate) {
    phase = 0.0f;
    increment = rate_hz / sample_rate;
    amount = 1.0f;
    ramp = 0.0f;
    ramp_increment = 1.0f / (sample_rate * std::max(delay_seconds, 0.001f));
  }

  // The phase and ramp of one sample: the first half of step.
  void advance() {
    phase += increment;
    if (phase >= 1.0f) phase -= 1.0f;
    if (ramp < 1.0f) ramp = std::min(ramp + ramp_increment, 1.0f);
  }

  // The pitch factor for `vibrato.depth` in semitones at the current phase
  // and ramp (exp(e) to third order, e being the deviation in natural-log
  // units).
  float factor(float depth) const {
    // ln 2 / 12: semitones to natural-log frequency units.
    const float e = sin_turns(phase) * amount * ramp * ramp * depth * 0.057762265f;
    return 1.0f + e + e * e / 2.0f + e * e * e / 6.0f;
  }

  // One sample; returns its pitch factor.
  float step(float depth) {
    advance();
    return factor(depth);
  }
};

// Vibrato::factor of each lane, by the same operations, for lanes of phases
// and ramps of any lane type of lanes.hpp (vectors by reference, as there).
template <class V>
[[gnu::always_inline]] inline void vibrato_factor_of(V& out, const V& phase, const V& ramp,
                                                     float amount, float depth) {
  V s;
  sin_turns_of(s, phase);
  const V e = s * amount * ramp * ramp * depth * 0.057762265f;
  out = 1.0f + e + e * e / 2.0f + e * e * e / 6.0f;
}

}  // namespace tonvel_instruments::engines::common

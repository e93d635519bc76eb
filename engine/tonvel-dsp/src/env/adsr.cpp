#include "tonvel_dsp/env/adsr.hpp"

#include <cmath>

namespace tonvel_dsp::env {
namespace {

// A time in seconds as a whole number of samples of at least 1; negative and
// NaN times count as 0.
float samples_of(float seconds, float rate) {
  return std::fmax(std::fmax(seconds, 0.0f) * rate, 1.0f);
}

// Per-sample factor that falls 60 dB (ln 1000 = 6.907755) over the time.
float fall_60db(float seconds, float rate) {
  return std::exp(-6.907755f / samples_of(seconds, rate));
}

}  // namespace

Adsr::Adsr(float rate) : sample_rate(rate) { set(0.005f, 0.1f, 0.7f, 0.2f); }

void Adsr::set(float attack, float decay, float sustain_level, float release_time) {
  sustain = std::fmin(std::fmax(sustain_level, 0.0f), 1.0f);
  attack_step = 1.0f / samples_of(attack, sample_rate);
  decay_multiplier = fall_60db(decay, sample_rate);
  release_multiplier = fall_60db(release_time, sample_rate);
}

}  // namespace tonvel_dsp::env

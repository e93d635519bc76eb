#pragma once
// Steps shared by the instrument-wide resonator banks of the string and
// piano engines (bodies, soundboard, modal resonance).

#include <span>

#include "tonvel_dsp/filter/biquad.hpp"

namespace tonvel_instruments::engines::common {

// A resonator at `freq` Hz whose ringing falls 60 dB in `t60` seconds, tuned
// at once.
inline tonvel_dsp::filter::Biquad resonator(float freq, float t60, float rate) {
  tonvel_dsp::filter::Biquad b;
  b.set_now(tonvel_dsp::filter::BiquadCoefs::resonator(freq, t60, rate));
  return b;
}

// Silences every resonator of the bank, keeping its tuning.
inline void silence(std::span<tonvel_dsp::filter::Biquad> bank) {
  for (auto& b : bank) {
    b.z1 = 0.0f;
    b.z2 = 0.0f;
  }
}

}  // namespace tonvel_instruments::engines::common

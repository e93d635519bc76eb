#pragma once
// The amplitude envelope's start at a note start, from the shared envelope
// settings.

#include "tonvel_dsp/env/adsr.hpp"
#include "engines/common/env_settings.hpp"

namespace tonvel_instruments::engines::common {

// From level 0 into the attack. The natural envelope holds full level and
// only shapes the release, leaving the decay to the model itself.
inline void start_envelope(tonvel_dsp::env::Adsr& env, const EnvSettings& s) {
  env.reset();
  if (s.natural) {
    env.set(0.0f, 0.0f, 1.0f, s.release);
  } else {
    env.set(s.attack, s.decay, s.sustain, s.release);
  }
  env.trigger();
}

}  // namespace tonvel_instruments::engines::common

#pragma once
// The amplitude-envelope settings of the engines that use the shared
// envelope parameters, read once when the instrument is built.

#include "engines/common/envelope_params.hpp"
#include "params/resolved.hpp"

namespace tonvel_instruments::engines::common {

struct EnvSettings {
  float attack = 0.0f;   // seconds
  float decay = 0.0f;    // seconds
  float sustain = 1.0f;  // 0 to 1
  float release = 0.0f;  // seconds
  // The `envelope` choice is "natural" (only where the engine offers it).
  bool natural = false;

  // The settings of an engine whose shared envelope rows start at its
  // Param::Envelope (see envelope_params.hpp). When natural is not offered,
  // the `envelope` choice is not consulted.
  template <typename P>
  static EnvSettings read(const params::Resolved& params, bool natural_offered) {
    EnvSettings s;
    // "natural" is the first choice wherever it is offered.
    const size_t first = tonvel_dsp::params::index(P::Envelope);
    s.natural = natural_offered && params.choices[first + EnvelopeRow::Choice] == 0;
    s.attack = params.values[first + EnvelopeRow::Attack];
    s.decay = params.values[first + EnvelopeRow::Decay];
    s.sustain = params.values[first + EnvelopeRow::Sustain];
    s.release = params.values[first + EnvelopeRow::Release];
    return s;
  }
};

}  // namespace tonvel_instruments::engines::common

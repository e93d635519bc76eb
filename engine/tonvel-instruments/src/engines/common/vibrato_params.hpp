#pragma once
// The shared vibrato parameters of the sustained engines.

#include <array>

#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_instruments::engines::common {

// The rows of `vibrato.rate`, `vibrato.depth` and `vibrato.delay` with these
// defaults, for an engine whose Param enum names them VibratoRate,
// VibratoDepth and VibratoDelay.
template <typename P>
constexpr std::array<tonvel_dsp::params::ParamRow, 3> vibrato_rows(double rate, double depth,
                                                                   double delay) {
  using tonvel_dsp::params::num;
  using U = tonvel_dsp::params::ParamUnit;
  return {
      num(P::VibratoRate, "vibrato.rate", U::Hertz, true, "Vibrato rate.", 0, 12, rate),
      num(P::VibratoDepth, "vibrato.depth", U::Semitones, true, "Vibrato depth (peak deviation).",
          0, 1, depth),
      num(P::VibratoDelay, "vibrato.delay", U::Seconds, false,
          "Time after the note start for the vibrato to reach its full depth.", 0, 2, delay),
  };
}

}  // namespace tonvel_instruments::engines::common

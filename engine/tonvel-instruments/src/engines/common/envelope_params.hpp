#pragma once
// The shared amplitude-envelope parameters of the engines.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_instruments::engines::common {

// The shared envelope rows, in order from an engine's Param::Envelope on.
struct EnvelopeRow {
  enum : uint32_t { Choice, Attack, Decay, Sustain, Release, Count };
};

// The `envelope` alternatives; engines without a natural envelope offer
// only the last.
inline constexpr std::string_view kEnvelopeChoices[] = {"natural", "adsr"};

// `envelope` (with the choice "natural" first when the engine offers it),
// then attack, decay, sustain and release with the given defaults, from the
// engine's Param::Envelope on.
template <typename P>
constexpr std::array<tonvel_dsp::params::ParamRow, 5> envelope_rows(bool natural, double attack,
                                                                    double decay, double sustain,
                                                                    double release) {
  using tonvel_dsp::params::choice;
  using tonvel_dsp::params::num;
  using U = tonvel_dsp::params::ParamUnit;
  const auto at = [](uint32_t row) {
    return static_cast<uint32_t>(tonvel_dsp::params::index(P::Envelope)) + row;
  };
  const std::span<const std::string_view> choices =
      natural ? std::span(kEnvelopeChoices) : std::span(kEnvelopeChoices).last(1);
  return {
      choice(at(EnvelopeRow::Choice), "envelope", choices, natural ? "natural" : "adsr",
             "Amplitude envelope: `adsr` shapes the level; `natural` leaves the model's own decay "
             "and only damps after note-off."),
      num(at(EnvelopeRow::Attack), "envelope.attack", U::Seconds, false,
          "Attack time (linear rise to full level).", 0, 10, attack),
      num(at(EnvelopeRow::Decay), "envelope.decay", U::Seconds, false,
          "Decay time: 60 dB of the distance to the sustain level.", 0, 20, decay),
      num(at(EnvelopeRow::Sustain), "envelope.sustain", U::Ratio, false, "Sustain level.", 0, 1, sustain),
      num(at(EnvelopeRow::Release), "envelope.release", U::Seconds, false,
          "Release time after note-off (60 dB).", 0.001, 30, release),
  };
}

}  // namespace tonvel_instruments::engines::common

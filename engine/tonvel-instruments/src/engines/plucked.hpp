#pragma once
// The plucked-string engine: one waveguide string per voice, plucked or
// struck at a chosen point by an analytic excitation, a DC blocker, an
// amplitude envelope and equal-power panning by pitch, followed by an
// instrument-wide resonator bank (a guitar-like body or the user's modes).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "engines/build.hpp"
#include "engines/common/dc_blocker.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/string_loop.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::plucked {

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// At most this many modes of the `modal` resonator are used.
inline constexpr size_t kMaxModes = 16;

// The parameters, in descriptor order.
enum class Param : uint32_t {
  Damping,
  Brightness,
  Stiffness,
  Excitation,
  ExcitationPosition,
  ExcitationHardness,
  Resonance,
  ResonanceFrequencies,
  ResonanceMix,
  ResonanceDecay,
  Width,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

struct Voice {
  common::StringLoop string;
  tonvel_dsp::env::Adsr amp;
  // Smooths the excitation; its cutoff follows the hardness.
  tonvel_dsp::filter::OnePole excitation_lp;
  // DC blocker at 15 Hz.
  common::DcBlocker dc;
  uint32_t counter = 0;           // samples of excitation produced
  float excitation_length = 100;  // one period, samples
  float position = 0.2f;          // excitation point, fraction of the string
  float hardness = 0.5f;
  float excitation_gain = 0.0f;
  float note_freq = 220.0f;  // Hz
  float decay_time = 2.0f;   // t60 of the string before release, seconds
  float gain_left = 1.0f;
  float gain_right = 1.0f;
};

class Plucked {
 public:
  using Param = plucked::Param;
  using Voice = plucked::Voice;

  Plucked(params::Resolved resolved, common::EnvSettings env, std::vector<float> mode_freqs,
          bool strike);

  params::Resolved params;
  common::EnvSettings env;
  // Frequencies of the resonator modes (Hz), fixed at build.
  std::vector<float> mode_freqs;
  // One resonator per mode below 0.45·rate, rebuilt by prepare.
  std::vector<tonvel_dsp::filter::Biquad> bank;
  float rate = 48000.0f;
  bool strike = false;

  void prepare(float sample_rate);
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  void release(Voice& v) const;
  void bend(Voice& v, float ratio) const;
  void post(std::span<float> left, std::span<float> right, bool pedal);
  void reset();
  float tail_seconds() const;
  bool frees_silent_voices() const { return true; }

};

}  // namespace tonvel_instruments::engines::plucked

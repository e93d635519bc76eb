#pragma once
// The drawbar organ engine: every voice sums up to nine sine partials at the
// drawbar footages, adds a decaying percussion harmonic, a key click and a
// pipe-speech chiff of filtered noise, and follows an amplitude envelope; a
// rotary-style tremolo then moves the summed voices between the channels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/noise.hpp"
#include "engines/common/vibrato.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::organ {

inline constexpr size_t kDrawbarCount = 9;

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// One drawbar: its parameter name and the frequency of its partial as a
// multiple of the note frequency. The rows are in the order of the first
// nine parameters (checked against the parameter table), which the voice
// reads from Param::DrawbarF16 on.
struct Drawbar {
  const char* name;
  float ratio;
};

inline constexpr std::array<Drawbar, kDrawbarCount> kDrawbars = {{
    {"drawbar.f16", 0.5f},
    {"drawbar.f5_1_3", 1.5f},
    {"drawbar.f8", 1.0f},
    {"drawbar.f4", 2.0f},
    {"drawbar.f2_2_3", 3.0f},
    {"drawbar.f2", 4.0f},
    {"drawbar.f1_3_5", 5.0f},
    {"drawbar.f1_1_3", 6.0f},
    {"drawbar.f1", 8.0f},
}};

struct Voice {
  tonvel_dsp::filter::Svf chiff_filter;    // band-pass of the chiff noise
  tonvel_dsp::filter::OnePole click_filter;  // low-pass at 1500 Hz
  float phase = 0.0f;  // turns of the note frequency, in [0, 2) for the 16'
  float freq = 440.0f;
  float bend = 1.0f;
  float velocity_gain = 0.0f;
  common::Vibrato vibrato;
  common::Noise noise;
  float click = 0.0f;
  float click_decay = 0.0f;
  float percussion = 0.0f;
  float percussion_decay = 0.0f;
  float chiff = 0.0f;
  float chiff_decay = 0.0f;
  tonvel_dsp::env::Adsr env;
};

// The parameters, in descriptor order.
enum class Param : uint32_t {
  DrawbarF16,
  DrawbarF513,
  DrawbarF8,
  DrawbarF4,
  DrawbarF223,
  DrawbarF2,
  DrawbarF135,
  DrawbarF113,
  DrawbarF1,
  Click,
  Percussion,
  PercussionHarmonic,
  PercussionDecay,
  Chiff,
  TremoloRate,
  TremoloDepth,
  VibratoRate,
  VibratoDepth,
  VibratoDelay,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

class Organ {
 public:
  using Param = organ::Param;
  using Voice = organ::Voice;

  Organ(params::Resolved resolved, common::EnvSettings env);

  params::Resolved params;
  common::EnvSettings env;
  float rate = 48000.0f;
  float tremolo_phase = 0.0f;  // turns; one for the whole instrument

  void prepare(float sample_rate) { rate = sample_rate; }
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  void release(Voice& v) const { v.env.release(); }
  void bend(Voice& v, float ratio) const { v.bend = ratio; }
  void post(std::span<float> left, std::span<float> right, bool pedal);
  void reset() { tremolo_phase = 0.0f; }
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return false; }
};

}  // namespace tonvel_instruments::engines::organ

#pragma once
// The bass engine: two bass instruments under one model, chosen at build by
// the `type` choice. `electric` is a waveguide string plucked by an analytic
// excitation, a pickup comb (the string minus a delayed copy of itself), a
// DC blocker, a one-pole tone control and a saturating amplifier; `synth` is
// a saw and a square blended by `shape` through two cascaded state-variable
// low-passes swept by a decaying envelope, plus a sine one octave below and
// the same amplifier. Both channels carry the same sample.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "engines/build.hpp"
#include "engines/common/dc_blocker.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/string_loop.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::bass {

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// Samples between two refreshes of the synth filters' coefficients.
inline constexpr size_t kFilterRefresh = 8;

// The amplifier's gains around its soft clipper for a `drive`: the
// pre-gain drives it harder, the post-gain keeps the level roughly even.
struct AmpGains {
  float pre, post;

  static AmpGains of(float drive) { return {8.0f * drive + 1.0f, 1.0f / (3.0f * drive + 1.0f)}; }
};

// Cutoff (Hz) of the electric tone control: 250 Hz to about 6 kHz.
float tone_cutoff(float tone, float rate);
// Base cutoff (Hz) of the synth filters before the envelope: 40 Hz to 10240 Hz.
inline float synth_base_cutoff(float tone) { return 40.0f * std::exp2(8.0f * tone); }

// The parameters, in descriptor order.
enum class Param : uint32_t {
  Type,
  Tone,
  Drive,
  Damping,
  ExcitationPosition,
  ExcitationHardness,
  PickupPosition,
  Shape,
  Sub,
  FilterResonance,
  FilterEnvelope,
  FilterDecay,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

struct Voice {
  // Electric path.
  common::StringLoop string;
  tonvel_dsp::core::DelayLine pickup;
  tonvel_dsp::filter::OnePole excitation_lp;
  tonvel_dsp::filter::OnePole tone_lp;
  // Synth path.
  tonvel_dsp::filter::Svf filter1;
  tonvel_dsp::filter::Svf filter2;
  tonvel_dsp::osc::Oscillator saw;
  tonvel_dsp::osc::Oscillator square;
  float sub_phase = 0.0f;          // turns
  float filter_level = 0.0f;       // filter-envelope level, 1 at note start
  float filter_multiplier = 0.999f;
  // Shared.
  tonvel_dsp::env::Adsr amp;
  // DC blocker at 12 Hz.
  common::DcBlocker dc;
  uint32_t counter = 0;            // samples of excitation produced
  float excitation_length = 100;   // one period, samples
  float position = 0.2f;
  float hardness = 0.4f;
  float excitation_gain = 0.0f;
  float note_freq = 55.0f;  // Hz
  float bend = 1.0f;        // 2^(semitones / 12)
  float velocity = 0.0f;
  float decay_time = 2.0f;  // t60 of the string before release, seconds
};

class Bass {
 public:
  using Param = bass::Param;
  using Voice = bass::Voice;

  Bass(params::Resolved resolved, common::EnvSettings env, bool synth);

  params::Resolved params;
  common::EnvSettings env;
  float rate = 48000.0f;
  // The `synth` type; fixed at build.
  bool synth = false;

  void prepare(float sample_rate) { rate = sample_rate; }
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  // Renders `frames` frames of each voice into lefts[k] and rights[k], the
  // strings of up to four electric voices side by side in SIMD lanes; each
  // voice's output is exactly what render gives it. ok[k] is render's
  // result for voice k.
  void render_voices(std::span<Voice* const> voices, std::span<float* const> lefts,
                     std::span<float* const> rights, size_t frames, std::span<bool> ok) const;
  void release(Voice& v) const;
  void bend(Voice& v, float ratio) const;
  void reset() {}
  float tail_seconds() const { return 0.0f; }
  // A held electric note whose string has died away gives up its slot; a
  // synth note sustains.
  bool frees_silent_voices() const { return !synth; }

 private:
  void render_electric(Voice& v, std::span<float> left, std::span<float> right) const;
  void render_synth(Voice& v, std::span<float> left, std::span<float> right) const;
};

}  // namespace tonvel_instruments::engines::bass

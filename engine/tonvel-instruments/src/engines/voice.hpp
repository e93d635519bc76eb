#pragma once
// The formant voice engine: sustained sung vowels by source-filter
// synthesis. A band-limited sawtooth at the note's pitch, softened by a
// spectral-tilt low-pass that follows vocal effort and mixed with breath
// noise, feeds five parallel band-passes at the formants of the chosen
// vowel and voice type. The vowel is a continuous position between five
// table vowels; when it changes during a note the filters glide to it over
// one block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/biquad_coefs.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/noise.hpp"
#include "engines/common/vibrato.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::voice {

inline constexpr size_t kFormants = 5;
inline constexpr size_t kVowels = 5;

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters, in descriptor order.
enum class Param : uint32_t {
  Vowel,
  Voice,
  Breath,
  Tension,
  VibratoRate,
  VibratoDepth,
  VibratoDelay,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

// One formant band-pass whose coefficients glide linearly to a target.
struct FormantSection {
  tonvel_dsp::filter::BiquadCoefs current;
  tonvel_dsp::filter::BiquadCoefs target;
  tonvel_dsp::filter::BiquadCoefs step;
  uint32_t glide = 0;  // samples left in the glide
  float s1 = 0.0f;
  float s2 = 0.0f;

  // Transposed direct form II, after the glide step of this sample.
  float tick(float x);
};

struct FormantVoice {
  tonvel_dsp::filter::OnePole tilt;  // coefficient recomputed every block
  std::array<FormantSection, kFormants> sections;
  std::array<float, kFormants> gains{};  // linear
  float vowel = 0.0f;  // position the formants were last set for
  common::Vibrato vibrato;
  common::Noise noise;
  float freq = 440.0f;
  float bend = 1.0f;
  float velocity = 0.0f;
  tonvel_dsp::osc::Oscillator glottis;  // sawtooth
  tonvel_dsp::env::Adsr env;
};

class Formant {
 public:
  using Param = voice::Param;
  using Voice = FormantVoice;

  Formant(params::Resolved resolved, common::EnvSettings env);

  params::Resolved params;
  common::EnvSettings env;
  float rate = 48000.0f;

  // Sets the five sections and gains for vowel position x (clamped to
  // [0, 4] for the table), gliding over n samples (at once when n is 0).
  void set_formants(Voice& v, uint32_t n, float x) const;

  void prepare(float sample_rate) { rate = sample_rate; }
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  void release(Voice& v) const { v.env.release(); }
  void bend(Voice& v, float ratio) const { v.bend = ratio; }
  void reset() {}
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return false; }

};

}  // namespace tonvel_instruments::engines::voice

#pragma once
// The wind engines: flute, clarinet and brass as digital waveguides. A delay
// line holds the wave's trip through the tube and back, a one-pole low-pass
// at the far end decides which harmonics are reflected, and an excitation at
// the near end writes the new pressure wave. The flute's jet and the brass
// player's lips oscillate at the written pitch by construction, which keeps
// them in tune; the clarinet is a self-oscillating reed loop whose tube
// length sets the pitch.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "engines/build.hpp"
#include "engines/common/dc_blocker.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/noise.hpp"
#include "engines/common/vibrato.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::winds {

tonvel_ir::registry::EngineDesc flute_desc();
[[nodiscard]] BuildResult flute_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters of the flute, in descriptor order.
enum class FluteParam : uint32_t {
  Breath,
  JetOffset,
  Noise,
  Brightness,
  VibratoRate,
  VibratoDepth,
  VibratoDelay,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

tonvel_ir::registry::EngineDesc clarinet_desc();
[[nodiscard]] BuildResult clarinet_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters of the clarinet, in descriptor order.
enum class ClarinetParam : uint32_t {
  Breath,
  ReedStiffness,
  Noise,
  Brightness,
  VibratoRate,
  VibratoDepth,
  VibratoDelay,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

tonvel_ir::registry::EngineDesc brass_desc();
[[nodiscard]] BuildResult brass_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters of the brass, in descriptor order.
enum class BrassParam : uint32_t {
  Breath,
  LipTension,
  Brightness,
  Growl,
  VibratoRate,
  VibratoDepth,
  VibratoDelay,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

// The far-end reflection low-pass y += t·(x − y), with pole a = 1 − t, and
// its phase delay in samples at the tube's fundamental, which the tube's
// read delay leaves out so that line plus filter make exactly one period.
struct Reflection {
  float a;
  float t;
  float phase_delay;

  // fc in Hz (already limited by the caller); w the fundamental in radians
  // per sample.
  static Reflection design(float fc, float w, float rate);
};

// Reflection::design of the inputs a voice last asked for. The design hangs
// on the cutoff and the fundamental alone, which move only with a parameter
// or a bend, so most blocks reuse the one before and skip its exp, atan2,
// sin and cos. Inputs are matched by their bits: equal bits give the same
// design.
class ReflectionCache {
 public:
  const Reflection& design(float fc, float w, float rate);

 private:
  uint32_t fc_bits_ = 0;
  uint32_t w_bits_ = 0;
  uint32_t rate_bits_ = 0;
  bool valid_ = false;
  Reflection design_{};
};

// What every wind voice has.
struct WindVoice {
  tonvel_dsp::core::DelayLine tube;
  tonvel_dsp::env::Adsr env;
  float reflection = 0.0f;  // state of the far-end low-pass
  ReflectionCache reflection_design;
  common::DcBlocker dc;  // 20 Hz; the engines flush its output
  common::Vibrato vibrato;
  common::Noise noise;
  float velocity = 0.0f;
  float bend = 1.0f;
};

struct FluteVoice : WindVoice {
  tonvel_dsp::filter::OnePole low7000;
  tonvel_dsp::filter::OnePole low500;
  float jet_phase = 0.0f;  // turns
  float freq = 440.0f;
};

struct ClarinetVoice : WindVoice {
  float period = 100.0f;  // samples of one period of the note
};

struct BrassVoice : WindVoice {
  tonvel_dsp::filter::OnePole low900;  // growl noise
  float lip_phase = 0.0f;  // turns
  float freq = 440.0f;
};

// The settings all three engines share: resolved parameters, envelope and
// rate, with the vibrato parameters' positions.
struct WindSettings {
  // P is the engine's Param enum, whose vibrato rows are shared.
  template <typename P>
  WindSettings(params::Resolved resolved, common::EnvSettings env_settings, P /*layout*/)
      : params(std::move(resolved)),
        env(env_settings),
        vibrato_rate(tonvel_dsp::params::index(P::VibratoRate)),
        vibrato_depth(tonvel_dsp::params::index(P::VibratoDepth)),
        vibrato_delay(tonvel_dsp::params::index(P::VibratoDelay)) {}

  params::Resolved params;
  common::EnvSettings env;
  float rate = 48000.0f;
  size_t vibrato_rate, vibrato_depth, vibrato_delay;  // positions in params

  void prepare(float sample_rate) { rate = sample_rate; }
  // Everything make_voice does before the model's own fields: a tube long
  // enough for the delay at `lowest_hz`, the envelope and the DC blocker.
  static void make_common(WindVoice& v, float sample_rate, float lowest_hz);
  // Everything a note start does before the model's own fields: clears the
  // tube and filter states, seeds the noise, starts vibrato and envelope.
  void start_common(WindVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  void release(WindVoice& v) const { v.env.release(); }
  void bend(WindVoice& v, float ratio) const { v.bend = ratio; }
  void reset() {}
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return false; }
};

class Flute : public WindSettings {
 public:
  using Param = FluteParam;
  using Voice = FluteVoice;

  Flute(params::Resolved resolved, common::EnvSettings env);

  // The widest instruction set the lane passes may use (the processor's own
  // is checked too); every choice gives the same bits.
  tonvel_dsp::core::SimdLevel simd = tonvel_dsp::core::SimdLevel::Avx512;

  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  // Renders `frames` frames of each voice into lefts[k] and rights[k], the
  // tubes of up to four voices side by side in SIMD lanes; each voice's
  // output is exactly what render gives it. ok[k] is render's result for
  // voice k.
  void render_voices(std::span<Voice* const> voices, std::span<float* const> lefts,
                     std::span<float* const> rights, size_t frames, std::span<bool> ok) const;
};

class Clarinet : public WindSettings {
 public:
  using Param = ClarinetParam;
  using Voice = ClarinetVoice;

  Clarinet(params::Resolved resolved, common::EnvSettings env);

  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
};

class Brass : public WindSettings {
 public:
  using Param = BrassParam;
  using Voice = BrassVoice;

  Brass(params::Resolved resolved, common::EnvSettings env);

  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
};

}  // namespace tonvel_instruments::engines::winds

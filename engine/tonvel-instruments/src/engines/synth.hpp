#pragma once
// The subtractive synthesizer: two band-limited oscillators with up to seven
// unison copies, a sine sub-oscillator and white noise through a stereo
// state-variable filter with its own envelope; one LFO per voice with fixed
// modulation routes (the `mod.*` parameters), glide, drive and an amplitude
// envelope. Modulation is computed every 16 samples (a control tick).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/noise.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::synth {

inline constexpr size_t kMaxUnison = 7;
// Samples between two modulation updates.
inline constexpr uint32_t kControlPeriod = 16;

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters, in descriptor order.
enum class Param : uint32_t {
  Osc1Wave,
  Osc1Level,
  Osc2Wave,
  Osc2Level,
  Osc2Detune,
  PulseWidth,
  SubLevel,
  NoiseLevel,
  Unison,
  UnisonDetune,
  UnisonSpread,
  FilterType,
  FilterCutoff,
  FilterResonance,
  FilterKeytrack,
  FilterEnvAmount,
  FilterAttack,
  FilterDecay,
  FilterSustain,
  FilterRelease,
  LfoRate,
  LfoShape,
  ModLfoPitch,
  ModLfoCutoff,
  ModLfoAmp,
  ModLfoPulseWidth,
  ModVelocityCutoff,
  ModEnvPitch,
  Glide,
  Drive,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

// One unison copy of both oscillators.
struct Copy {
  tonvel_dsp::osc::Oscillator osc1;
  tonvel_dsp::osc::Oscillator osc2;
  float ratio = 0.0f;  // detune ratio of the copy
  float gain_left = 0.0f;
  float gain_right = 0.0f;
};

// A library call's last argument (its bits) and result, so that a render
// or control tick with the same argument takes the result again instead of
// calling. A voice sets its own at note start.
struct LastCall {
  uint32_t arg_bits = 0;
  float value = 0.0f;

  // f(x), from the last call when its argument was x (bit for bit).
  template <class F>
  float operator()(float x, F f) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    if (bits != arg_bits) *this = {bits, f(x)};
    return value;
  }
};

struct Voice {
  std::array<Copy, kMaxUnison> copies;
  size_t unison = 1;  // copies in use, fixed at note start
  tonvel_dsp::filter::Svf filter_left;
  tonvel_dsp::filter::Svf filter_right;
  tonvel_dsp::env::Adsr amp;
  tonvel_dsp::env::Adsr filter_env;
  tonvel_dsp::core::Lfo lfo;
  uint32_t counter = 0;
  float sub_phase = 0.0f;
  common::Noise noise;
  float target_freq = 0.0f;
  float current_freq = 0.0f;
  float glide_coef = 0.0f;
  float bend = 1.0f;
  float note = 0.0f;
  float pitch_mod = 1.0f;
  float velocity = 0.0f;
  float cutoff = 0.0f;
  float tremolo = 1.0f;
  // The control tick's exp2 of the pitch and of the cutoff, the filter's
  // tan, and the render's exp2 of oscillator 2's ratio and of the cutoff's
  // key and velocity tracking.
  LastCall pitch_exp2, cutoff_exp2, filter_tan, osc2_exp2, tracking_exp2;
};

class Synth {
 public:
  using Param = synth::Param;
  using Voice = synth::Voice;

  Synth(params::Resolved resolved, common::EnvSettings env);

  params::Resolved params;
  common::EnvSettings env;
  float rate = 48000.0f;
  // Frequency of the most recently started note, over all voices; glide
  // starts from it.
  float last_freq = 0.0f;
  // The widest instruction set render_voices may use; the processor's best
  // unless a test narrows it. Every level gives the same output.
  tonvel_dsp::core::SimdLevel simd_level = tonvel_dsp::core::best_simd_level();

  void prepare(float sample_rate) { rate = sample_rate; }
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed);
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  // Renders `frames` frames of each voice into lefts[k] and rights[k],
  // voices of one layout side by side in SIMD lanes (4, or 8 and 16 where
  // simd_level allows and enough voices sound); each voice's output is
  // exactly what render gives it. ok[k] is render's result for voice k.
  void render_voices(std::span<Voice* const> voices, std::span<float* const> lefts,
                     std::span<float* const> rights, size_t frames, std::span<bool> ok) const;
  void release(Voice& v) const;
  void bend(Voice& v, float ratio) const { v.bend = ratio; }
  void reset() { last_freq = 0.0f; }
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return false; }

 private:
  // Per-block values shared by the control ticks of one render.
  struct Block {
    size_t n;
    float r2;              // oscillator 2 ratio
    float fc0;             // base cutoff, Hz
    float k;               // filter damping
    float lfo_step;        // LFO phase advance per control tick
    float tremolo_depth;
    float pw0, dpw;        // pulse width and its LFO depth
    float env_pitch, lfo_pitch, env_amount, lfo_cutoff;
  };
  // The sample loop over voices in lanes (synth/lanes.cpp).
  friend struct LaneRender;
  // The sample loop with unison copies in lanes (synth/copy_lanes.cpp).
  friend struct CopyLaneRender;
  // The control ticks of voices in lanes (synth/control_lanes.hpp).
  template <class V>
  friend class ControlLanes;
  // The block values of v's render (v keeps its last exp2 calls).
  Block block_of(Voice& v) const;
  // Oscillator::set_freq of every copy of v for the frequency `freq` the
  // copies follow (before each copy's ratio).
  void copy_increments(Voice& v, const Block& b, float freq) const;
};

}  // namespace tonvel_instruments::engines::synth

#pragma once
// The drum engines: a synthesised kick (a sine with a falling pitch, a noise
// click and a soft saturator), snare (two sine shell modes with a short
// pitch drop plus band-passed noise for the wires) and hi-hat (six square
// oscillators at inharmonic ratios through two band-passes and a
// high-pass). They are unpitched, have no envelope parameters and ignore
// note-offs: every voice decays by itself and ends when it falls below
// 0.0001.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "engines/build.hpp"
#include "engines/common/noise.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::drums {

// "normal" and "accent", shared by the three drums.
std::vector<tonvel_ir::music::Articulation> drum_articulations();
tonvel_ir::registry::EngineDesc kick_desc();
[[nodiscard]] BuildResult kick_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters of the kick, in descriptor order.
enum class KickParam : uint32_t { Tune, Sweep, SweepTime, Decay, Click, Drive, Count };

tonvel_ir::registry::EngineDesc snare_desc();
[[nodiscard]] BuildResult snare_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters of the snare, in descriptor order.
enum class SnareParam : uint32_t { Tune, Tone, Snappy, Decay, NoiseColor, Count };

tonvel_ir::registry::EngineDesc hihat_desc();
[[nodiscard]] BuildResult hihat_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters of the hihat, in descriptor order.
enum class HiHatParam : uint32_t { Decay, Tune, Tone, Metal, Count };

// What the three drum engines share: the resolved parameters and the rate;
// note-offs and bends do nothing, and silent voices are freed.
struct DrumSettings {
  explicit DrumSettings(params::Resolved resolved) : params(std::move(resolved)) {}

  params::Resolved params;
  float rate = 48000.0f;

  void prepare(float sample_rate) { rate = sample_rate; }
  template <typename V>
  void release(V&) const {}
  template <typename V>
  void bend(V&, float) const {}
  void reset() {}
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return true; }
};

struct KickVoice {
  tonvel_dsp::filter::OnePole click_filter;  // low-pass at 3500 Hz
  float phase = 0.0f;  // turns
  float sweep = 0.0f;  // semitones above `tune`
  float sweep_factor = 0.0f;
  float amp = 0.0f;
  float amp_factor = 0.0f;
  float click = 0.0f;
  float click_factor = 0.0f;
  common::Noise noise;
  float velocity = 0.0f;
};

// The kick's output scale for `drive`: keeps the level about the same
// whatever the saturation, 0.5 / max(tanh(1 + 5·drive), 0.3).
float kick_normaliser(float drive);

class Kick : public DrumSettings {
 public:
  using Voice = KickVoice;

  explicit Kick(params::Resolved resolved);

  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
};

struct SnareVoice {
  tonvel_dsp::filter::Svf wire_band;        // band-pass of the wire noise
  tonvel_dsp::filter::OnePole wire_low;     // low-pass at 700 Hz, subtracted
  float phase1 = 0.0f;  // turns of the lower shell mode
  float phase2 = 0.0f;  // turns of the upper shell mode (ratio 1.78)
  float drop = 0.0f;    // pitch drop in semitones
  float drop_factor = 0.0f;
  float shell = 0.0f;
  float shell_factor = 0.0f;
  float wires = 0.0f;
  float wire_factor = 0.0f;
  common::Noise noise;
  float velocity = 0.0f;
};

class Snare : public DrumSettings {
 public:
  using Voice = SnareVoice;

  explicit Snare(params::Resolved resolved);

  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
};

inline constexpr size_t kHiHatOscillators = 6;

struct HiHatVoice {
  std::array<tonvel_dsp::osc::Oscillator, kHiHatOscillators> oscillators;  // squares
  tonvel_dsp::filter::Svf band1;
  tonvel_dsp::filter::Svf band2;
  tonvel_dsp::filter::Svf high;
  float amp = 0.0f;
  float amp_factor = 0.0f;
  float ramp = 0.0f;  // 0.6 ms attack
  float velocity = 0.0f;
};

class HiHat : public DrumSettings {
 public:
  using Voice = HiHatVoice;

  explicit HiHat(params::Resolved resolved);

  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
};

}  // namespace tonvel_instruments::engines::drums

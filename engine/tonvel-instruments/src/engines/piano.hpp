#pragma once
// The piano engine: a physically informed additive piano. Each note is up to
// 36 stretched partials of a stiff string, each sounding as two slightly
// detuned decaying sinusoids (a loud short prompt sound and a quiet long
// aftersound). Partial amplitudes follow a struck-string spectrum shaped by
// the strike position and the hammer's contact low-pass. A filtered-noise
// hammer knock, an attack ramp, dampers below MIDI 90 and a soundboard of 14
// resonators, which ring ten times longer with the sustain pedal down,
// complete it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/osc/additive_bank.hpp"
#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/noise.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::piano {

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

inline constexpr size_t kMaxPartials = 36;
inline constexpr size_t kBoardModes = 14;
// Frames a voice's partials are rendered in at a time.
inline constexpr size_t kRenderChunk = 64;
// Notes from here up have no dampers: a release leaves them ringing.
inline constexpr float kFirstUndamped = 90.0f;

// Soundboard mode frequencies (Hz), about two thirds of an octave apart.
inline constexpr std::array<float, kBoardModes> kBoardFreqs = {
    55.0f,      81.648796f, 121.209564f, 141.17685f, 209.58037f, 244.1053f,  362.38007f,
    537.96173f, 626.5821f,  930.1759f,   1083.4072f, 1608.3431f, 2387.6235f, 2780.946f};

// The struck-string spectrum of one note.
struct Spectrum {
  size_t count = 0;  // partials below 0.45·rate, at most 36
  float stiffness = 0.0f;  // B
  float f0 = 0.0f;  // fundamental of the flexible string, Hz
  std::array<float, kMaxPartials> freq{};  // Hz
  std::array<float, kMaxPartials> amp{};  // before the loudness gain
  float sum = 0.0f;  // sum of the amplitudes' magnitudes

  // For a note number and its frequency, with the velocity (after accents)
  // and the parameters that shape the spectrum.
  static Spectrum of(float note, float freq, float velocity, float brightness, float hardness,
                     float strike_position, float inharmonicity, float rate);
};

// The parameters, in descriptor order.
enum class Param : uint32_t {
  Brightness,
  HammerHardness,
  HammerNoise,
  StrikePosition,
  Inharmonicity,
  UnisonDetune,
  Decay,
  Resonance,
  Width,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

struct Voice {
  // Two sinusoids for each partial.
  tonvel_dsp::osc::AdditiveBank bank;
  tonvel_dsp::env::Adsr amp;
  // The knock: noise low-passed by knock1 minus its 150 Hz part (knock2).
  tonvel_dsp::filter::OnePole knock1;
  tonvel_dsp::filter::OnePole knock2;
  common::Noise noise;
  float knock_level = 0.0f;
  float knock_multiplier = 0.0f;
  float knock_amp = 0.0f;
  float ramp = 0.0f;  // attack ramp, 0 to 1
  float ramp_increment = 0.0f;
  float gain_left = 1.0f;
  float gain_right = 1.0f;
  float note = 60.0f;
  bool damper = true;
};

class Piano {
 public:
  using Param = piano::Param;
  using Voice = piano::Voice;

  Piano(params::Resolved resolved, common::EnvSettings env);

  params::Resolved params;
  common::EnvSettings env;
  // The soundboard resonators, made by prepare.
  std::vector<tonvel_dsp::filter::Biquad> board;
  std::array<float, kBoardModes> board_freqs{};
  float rate = 48000.0f;
  // The pedal state last applied to the board.
  bool pedal = false;

  // Retargets the board's decay times for the pedal (a 256-sample glide).
  void set_board(bool pedal_down);

  void prepare(float sample_rate);
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  void release(Voice& v) const;
  // Pitch bend leaves piano notes unchanged.
  void bend(Voice&, float) const {}
  void post(std::span<float> left, std::span<float> right, bool pedal_down);
  void reset();
  float tail_seconds() const;
  bool frees_silent_voices() const { return true; }

};

}  // namespace tonvel_instruments::engines::piano

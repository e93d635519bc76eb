#pragma once
// The bowed-string engine: a digital-waveguide string driven continuously by
// a bow. Each voice holds up to four strings ("players"); each is split at
// the bowing point into two round-trip delay lines (bow to bridge, bow to
// nut), with a one-pole loss and a -0.95 reflection at the bridge and an
// inverting reflection at the nut. The bow couples through a memoryless
// stick-slip friction curve of the velocity difference. A body of six
// resonators is shared by the whole instrument.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "engines/bowed/player_lines.hpp"
#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "engines/common/vibrato.hpp"
#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::bowed {

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// Frames rendered per pass over a voice's strings.
inline constexpr size_t kChunk = 64;

// Cents by which a note's loop is lengthened: the friction sharpens the
// string, increasingly so towards the top of the range.
float correction_cents(float note);

// Players per note: `players` rounded half away from zero, 1 to 4.
size_t player_count(float players);

// The parameters, in descriptor order.
enum class Param : uint32_t {
  BowPressure,
  BowSpeed,
  BowPosition,
  Brightness,
  BodyMix,
  BodySize,
  Players,
  PlayersDetune,
  Width,
  VibratoRate,
  VibratoDepth,
  VibratoDelay,
  Envelope,  // first of the shared envelope rows
  Count = Envelope + common::EnvelopeRow::Count
};

struct Player {
  float loss = 0.0f;  // state of the one-pole bridge loss
  float period = 100.0f;  // nominal loop length, samples
  float loss_delay = 0.0f;  // phase delay of the loss filter, samples; per block
  // The bits of the radians per sample and of the loss's pole that
  // loss_delay was computed from: a block with the same ones keeps it.
  uint32_t loss_delay_w = 0;
  uint32_t loss_delay_m = 0;
  bool loss_delay_set = false;
  float detune = 1.0f;  // ratio
  common::Vibrato vibrato{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  float gain_left = 1.0f;
  float gain_right = 1.0f;
};

struct Voice {
  std::array<Player, kMaxPlayers> players;
  PlayerLines nut;
  PlayerLines bridge;
  // Samples written to the lines so far, wrapping: the write position of
  // each line is written & mask.
  uint32_t written = 0;
  tonvel_dsp::env::Adsr amp;
  float velocity = 0.0f;
  float bend = 1.0f;  // 2^(semitones / 12)
  bool tremolo = false;
  float tremolo_phase = 0.0f;  // turns
  float accent = 0.0f;  // added to the bow pressure
  float high = 0.0f;  // 0 up to MIDI 82, 1 from 92: the bow is lighter up there
  // Of the render under way: the bow speed, the friction slope, and the
  // envelope (with tremolo) of each frame of the current chunk.
  float bow = 0.0f;
  float slope = 0.0f;
  std::array<float, kChunk> drive{};
};

class Bowed {
 public:
  using Param = bowed::Param;
  using Voice = bowed::Voice;

  Bowed(params::Resolved resolved, common::EnvSettings env, size_t players);

  params::Resolved params;
  common::EnvSettings env;
  // Six resonators, built by prepare.
  std::vector<tonvel_dsp::filter::Biquad> body;
  // Players per note, fixed at build.
  size_t players = 1;
  float rate = 48000.0f;
  // The widest instruction set the strings and the body may be rendered
  // with (the processor's own is checked too); every choice gives the same
  // bits.
  tonvel_dsp::core::SimdLevel simd = tonvel_dsp::core::SimdLevel::Avx512;

  void prepare(float sample_rate);
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  // Renders `frames` frames of each voice into lefts[k] and rights[k], the
  // players of as many voices as fit side by side in SIMD lanes (4, 8 or 16
  // by `simd` and the processor); each voice's output is exactly what render
  // gives it. ok[k] is render's result for voice k.
  void render_voices(std::span<Voice* const> voices, std::span<float* const> lefts,
                     std::span<float* const> rights, size_t frames, std::span<bool> ok) const;
  void release(Voice& v) const { v.amp.release(); }
  void bend(Voice& v, float ratio) const { v.bend = ratio; }
  void post(std::span<float> left, std::span<float> right, bool pedal);
  void reset();
  float tail_seconds() const;
  // A bowed note sounds by friction as long as the bow is on the string.
  bool frees_silent_voices() const { return false; }

};

}  // namespace tonvel_instruments::engines::bowed

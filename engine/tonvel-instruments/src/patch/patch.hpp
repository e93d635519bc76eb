#pragma once
// The patch instrument: an instrument defined entirely by a signal graph.
// `build` checks the graph against the node catalogue and compiles it into a
// flat program (a kind byte and five input slots per node); each voice runs
// the program sample by sample, every node in declaration order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/env/adsr.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "tonvel_dsp/osc/wavetable.hpp"
#include "engines/build.hpp"
#include "engines/common/noise.hpp"
#include "params/resolved.hpp"
#include "tonvel_instruments/patch/node_kinds.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::patch {

namespace ticks {
struct Tick;
}

using engines::BuildResult;
using engines::InstrumentSpec;

// Largest graph a patch may have: bounds the per-voice memory and the work
// per sample.
inline constexpr size_t MAX_NODES = 4096;

tonvel_ir::registry::EngineDesc desc();
[[nodiscard]] BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The parameters, in descriptor order.
enum class Param : uint32_t { Gain, Release, Count };

// Where an input slot takes its value from.
enum class Source : uint32_t {
  Constant = 0,
  Node = 1,      // the output of node `index`
  Freq = 2,      // note frequency times the bend ratio
  Pitch = 3,     // MIDI note number
  Velocity = 4,
  Gate = 5,      // 1 while the key is held, 0 after release
  Time = 6,      // seconds since the note started
};

struct Input {
  Source source = Source::Constant;
  float value = 0.0f;  // the constant
  uint32_t index = 0;  // the node read
};

struct Node {
  Kind kind = Kind::Sine;
  std::array<Input, kMaxPorts> inputs{};
};

// Per-voice state of one node, by family of kinds.
struct NoState {};
struct PhaseState {
  float phase = 0.0f;
};
struct OscState {
  tonvel_dsp::osc::Oscillator osc;
};
struct NoiseState {
  engines::common::Noise noise;
};
struct PinkState {
  engines::common::Noise noise;
  std::array<float, 7> b{};
};
struct FmState {
  float phase = 0.0f;
  float last = 0.0f;
  float before = 0.0f;
};
struct AdsrState {
  tonvel_dsp::env::Adsr env;
  bool gate_open = false;
  bool opened = false;
};
struct LfoState {
  tonvel_dsp::core::Lfo lfo;
};
struct SvfState {
  tonvel_dsp::filter::Svf svf;
  float cutoff = -1.0f;  // the unclamped pair the coefficients were set for
  float q = -1.0f;
};
struct DelayState {
  tonvel_dsp::core::DelayLine line;
};
struct ModalState {
  tonvel_dsp::filter::Biquad filter;
  float freq = -1.0f;
  float decay = -1.0f;
};

using State = std::variant<NoState, PhaseState, OscState, NoiseState, PinkState, FmState,
                           AdsrState, LfoState, SvfState, DelayState, ModalState>;

struct Voice {
  std::vector<float> outputs;  // each node's latest output
  std::vector<State> states;
  float freq = 0.0f;
  float pitch = 0.0f;
  float bend = 1.0f;
  float velocity = 0.0f;
  float gate = 0.0f;
  float time = 0.0f;
  uint32_t counter = 0;
  float fade = 1.0f;
  float step = 0.0f;
  bool released = false;
};

class Patch {
 public:
  using Voice = patch::Voice;

  Patch(params::Resolved resolved, std::vector<Node> nodes, uint32_t output,
        std::optional<uint32_t> amp_envelope);

  std::optional<uint32_t> amp_envelope;
  params::Resolved params;
  std::vector<Node> nodes;
  // 0 sawtooth (1/n), 1 square (odd 1/n), 2 soft (1/n²).
  std::array<tonvel_dsp::osc::Wavetable, 3> tables;
  uint32_t output;
  float rate = 48000.0f;

  State make_state(const Node& node, float sample_rate) const;

  void prepare(float sample_rate) { rate = sample_rate; }
  Voice make_voice(float sample_rate) const;
  void start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const;
  bool render(Voice& v, std::span<float> left, std::span<float> right) const;
  void release(Voice& v) const;
  void bend(Voice& v, float ratio) const { v.bend = ratio; }
  void reset() {}
  float tail_seconds() const { return 0.0f; }
  bool frees_silent_voices() const { return false; }

 private:
  // One sample of the node `t` is for, whose state is `st`.
  float tick(const ticks::Tick& t, State& st) const;
};

}  // namespace tonvel_instruments::patch

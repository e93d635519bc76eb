/*
 * Tests for building and playing patch graphs. The helpers k, at and note_value make the three
 * kinds of PatchInput: constant, node output and note control. node and spec_of assemble them into
 * a PatchSpec, and play builds that spec with seed 5 and prepares it at 48 kHz. The PatchBuild
 * tests check build()'s error text and how named ports compile into input slots with a Source. The
 * PatchVoice tests render sample by sample and read each node's output and state by its index in
 * the graph, through the Voice of slot 0.
 */
#include "patch/patch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "tonvel_testing/alloc_counter.hpp"
#include "render_util.hpp"
#include "engines/common/sin_turns.hpp"

namespace tonvel_instruments::patch {
namespace {

using instrument::NoteOn;
using testing::poly_of;
using testing::render;
using tonvel_ir::patch::NoteControl;
using tonvel_ir::patch::PatchInput;
using tonvel_ir::patch::PatchNode;
using tonvel_ir::patch::PatchSpec;
using PatchPoly = poly::Poly<Patch>;

using Inputs = std::map<std::string, PatchInput>;

PatchInput k(double v) { return PatchInput::constant(v); }
PatchInput at(uint32_t i) { return PatchInput::node(i); }
PatchInput note_value(NoteControl c) { return PatchInput::note(c); }

PatchNode node(std::string name, std::string kind, Inputs inputs = {}) {
  PatchNode n;
  n.name = std::move(name);
  n.kind = std::move(kind);
  n.inputs = std::move(inputs);
  return n;
}

tonvel_ir::music::InstrumentSpec spec_of(std::vector<PatchNode> nodes, uint32_t output,
                                         std::optional<uint32_t> env = std::nullopt,
                                         tonvel_ir::music::ParamMap params = {{"gain", 0.0}}) {
  auto s = testing::make_spec("patch", std::move(params));
  // output and the optional env are indexes into nodes.
  s.patch = PatchSpec{std::move(nodes), output, env};
  return s;
}

NoteOn note(uint64_t id, float freq = 480.0f) {
  // The pitch is fixed at 60 while freq is set freely, so the tests control the oscillator rate
  // directly.
  return NoteOn{.id = id, .pitch = 60.0f, .freq = freq, .velocity = 0.5f};
}

std::string build_error(const tonvel_ir::music::InstrumentSpec& s) {
  // Success collapses to "(built)", so each case compares a single string.
  auto made = build(s, 440.0, 0);
  return made ? std::string("(built)") : made.error();
}

TEST(PatchBuild, Messages) {
  auto no_graph = testing::make_spec("patch");
  EXPECT_EQ(build_error(no_graph), "instrument 'inst': model 'patch' needs a graph");
  auto bad_param = testing::make_spec("patch", {{"gain", "loud"}});
  EXPECT_EQ(build_error(bad_param), "instrument 'inst': parameter 'gain' needs a finite number");

  struct Case {
    std::vector<PatchNode> nodes;
    std::optional<uint32_t> env;
    std::string error;
  };
  // Each case uses output 0 and shows one rule: port values are range-checked, with NaN reported
  // as outside its range; shape and max must be constants; the amplitude envelope must be an adsr;
  // and a node reading a later node outside a delay is reported as a loop, even when nothing reads
  // back.
  const std::vector<Case> cases = {
      {{}, {}, "instrument 'inst': patch has no node"},
      {{node("x", "Sine")}, {}, "instrument 'inst': node 'x': unknown kind 'Sine'"},
      {{node("s", "sine"), node("f", "lowpass", {{"in", at(0)}, {"q", k(0.2)}})},
       {},
       "instrument 'inst': node 'f': port 'q' = 0.2 is outside [0.3, 40]"},
      {{node("s", "sine", {{"freq", k(-5)}})}, {}, "instrument 'inst': node 's': port 'freq' = -5 is outside [0, 24000]"},
      {{node("s", "sine", {{"amp", k(std::nan(""))}})}, {}, "instrument 'inst': node 's': port 'amp' = NaN is outside [-16, 16]"},
      {{node("l", "lfo"), node("w", "wavetable", {{"shape", at(0)}})},
       {},
       "instrument 'inst': node 'w': port 'shape' must be a constant"},
      {{node("d", "delay", {{"max", note_value(NoteControl::Time)}})},
       {},
       "instrument 'inst': node 'd': port 'max' must be a constant"},
      {{node("s", "sine", {{"frequency", k(1)}, {"amp", k(20)}})},
       {},
       "instrument 'inst': node 's': port 'amp' = 20 is outside [-16, 16]"},
      {{node("s", "sine", {{"frequency", k(1)}, {"zz", k(1)}})},
       {},
       "instrument 'inst': node 's': kind 'sine' has no port 'frequency'"},
      {{node("s", "sine"), node("m", "mul", {{"a", at(0)}})},
       1u,
       "instrument 'inst': the amplitude envelope must be an adsr node"},
      {{node("s", "sine", {{"freq", at(1)}}), node("t", "sine")},
       {},
       "instrument 'inst': node 's' port 'freq' forms a loop without a delay"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_error(spec_of(c.nodes, 0, c.env)), c.error);
  }
}

TEST(PatchBuild, NodeLimitIsCheckedBeforeCompiling) {
  // MAX_NODES nodes with duplicate names still build.
  std::vector<PatchNode> nodes(MAX_NODES, node("n", "sine"));
  EXPECT_EQ(build_error(spec_of(nodes, 0)), "(built)");
  nodes.push_back(node("bad", "nonsense"));
  // With one node over the limit and an unknown kind at index 0, the count error wins, so the
  // limit is checked before any kind is looked up.
  nodes[0].kind = "nonsense";
  EXPECT_EQ(build_error(spec_of(nodes, 0)), "instrument 'inst': patch has 4097 nodes; the limit is 4096");
}

TEST(PatchBuild, CompiledInputs) {
  auto made = build(spec_of({node("s", "sine", {{"freq", k(0)}}),
                             node("t", "sine", {{"freq", k(440)}, {"pm", at(0)}}),
                             node("e", "adsr", {{"gate", k(-0.5)}}),
                             node("g", "adsr", {{"gate", k(0.8)}, {"attack", note_value(NoteControl::Velocity)}}),
                             node("f", "fm")},
                            1),
                    440.0, 0);
  ASSERT_TRUE(made.has_value()) << made.error();
  const Patch& p = poly_of<Patch>(**made).engine;
  ASSERT_EQ(p.nodes.size(), 5u);
  // A constant freq of 0 compiles to Source::Freq, so the node follows the note.
  EXPECT_EQ(p.nodes[0].inputs[0].source, Source::Freq);
  EXPECT_EQ(p.nodes[0].inputs[2].source, Source::Constant);
  EXPECT_EQ(p.nodes[0].inputs[2].value, 1.0f);
  EXPECT_EQ(p.nodes[1].inputs[0].source, Source::Constant);
  EXPECT_EQ(p.nodes[1].inputs[0].value, 440.0f);
  EXPECT_EQ(p.nodes[1].inputs[1].source, Source::Node);
  EXPECT_EQ(p.nodes[1].inputs[1].index, 0u);
  EXPECT_EQ(p.nodes[1].inputs[3].source, Source::Constant) << "slots past the ports stay 0";
  // A negative constant gate compiles to Source::Gate and follows the note's gate; the 0.8 gate on
  // node 3 stays a constant.
  EXPECT_EQ(p.nodes[2].inputs[0].source, Source::Gate);
  EXPECT_EQ(p.nodes[3].inputs[0].source, Source::Constant);
  EXPECT_EQ(p.nodes[3].inputs[1].source, Source::Velocity);
  EXPECT_EQ(p.nodes[4].inputs[0].source, Source::Freq) << "a missing freq follows the note";
  // The fm node has no ports given, yet slot 1 still compiles to the constant 1.
  EXPECT_EQ(p.nodes[4].inputs[1].value, 1.0f);
}

// A prepared instrument over the graph, at 48 kHz.
instrument::InstrumentPtr play(std::vector<PatchNode> nodes, uint32_t output,
                               std::optional<uint32_t> env = std::nullopt,
                               tonvel_ir::music::ParamMap params = {{"gain", 0.0}}) {
  // The seed is 5 for every played test, and the golden hash depends on it.
  auto made = build(spec_of(std::move(nodes), output, env, std::move(params)), 440.0, 5);
  EXPECT_TRUE(made.has_value()) << made.error();
  (*made)->prepare(48000.0f, 64, 4);
  return std::move(*made);
}

const Voice& voice0(instrument::Instrument& inst) { return poly_of<Patch>(inst).slots[0].voice; }

TEST(PatchVoice, SineFollowsTheNoteAndItsBend) {
  auto inst = play({node("s", "sine"), node("t", "sine", {{"freq", k(440)}})}, 0);
  inst->note_on(note(1, 480.0f));
  const auto out = render(*inst, 10);
  // 480 Hz at 48 kHz: 0.01 turn per sample; amplitude 1 through the soft clip.
  for (size_t i = 0; i < 10; ++i) {
    // Sample i is read before the phase advances, so it uses i · 0.01 turn. The cubic x − 4/27·x³
    // reaches exactly 1 at x = 1.5.
    const float x = engines::common::sin_turns(0.01f * static_cast<float>(i));
    EXPECT_NEAR(out.left[i], x - 4.0f / 27.0f * x * x * x, 1e-5f) << i;
  }
  const Voice& v = voice0(*inst);
  // A 12-semitone bend doubles 480 Hz to 960 Hz, which is 0.02 turn per sample; node t has a
  // constant 440 Hz and ignores the bend.
  inst->pitch_bend(1, 12.0f);
  const float before = std::get<PhaseState>(v.states[0]).phase;
  const float fixed = std::get<PhaseState>(v.states[1]).phase;
  render(*inst, 1);
  EXPECT_NEAR(std::get<PhaseState>(v.states[0]).phase - before, 0.02f, 1e-6f);
  EXPECT_NEAR(std::get<PhaseState>(v.states[1]).phase - fixed, 440.0f / 48000.0f, 1e-6f);
}

TEST(PatchVoice, DelayOfTimeZeroDelaysOneSample) {
  // A ramp (the note's time) through a delay of time 0.
  auto inst = play({node("r", "add", {{"a", note_value(NoteControl::Time)}}),
                    node("d", "delay", {{"in", at(0)}, {"time", k(0)}})},
                   1);
  inst->note_on(note(1));
  const Voice& v = voice0(*inst);
  float previous = 0.0f;
  for (int i = 0; i < 20; ++i) {
    render(*inst, 1);
    // Delay time 0 still returns the previous sample of the ramp.
    EXPECT_EQ(v.outputs[1], previous) << i;
    previous = v.outputs[0];
  }
}

TEST(PatchVoice, DelayIsLimitedByItsMemory) {
  auto inst = play({node("r", "add", {{"a", note_value(NoteControl::Gate)}}),
                    node("d", "delay", {{"in", at(0)}, {"time", k(4)}, {"max", k(1)}})},
                   1);
  inst->note_on(note(1));
  const Voice& v = voice0(*inst);
  const size_t length = std::get<DelayState>(v.states[1]).line.size();
  // A time of 4 s is limited by max 1 s: 48000 + 4 = 48004 samples, rounded up to 65536.
  EXPECT_EQ(length, 65536u) << "48004 samples round up to a power of two";
  // The gate steps from 0 to 1 at the first sample; it appears after L − 5.
  size_t first = 0;
  for (size_t i = 0; i < length; ++i) {
    render(*inst, 1);
    if (v.outputs[1] > 0.5f) {
      first = i;
      break;
    }
  }
  // The step therefore arrives after 65531 samples instead of 4 s.
  EXPECT_EQ(first, length - 5);
}

TEST(PatchVoice, FeedbackThroughADelayReadsThePreviousSample) {
  auto inst = play({node("d", "delay", {{"in", at(1)}, {"time", k(0)}}),
                    node("a", "add", {{"a", at(0)}, {"b", k(1)}})},
                   1);
  inst->note_on(note(1));
  const Voice& v = voice0(*inst);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    render(*inst, 1);
    seen.push_back(v.outputs[1]);
  }
  // Each value repeats twice because the loop spans two samples: the delay takes node 1's output
  // from the previous sample, and time 0 adds one more.
  EXPECT_EQ(seen, (std::vector<float>{1, 1, 2, 2, 3, 3}));
}

TEST(PatchVoice, GateFollowingAndConstantGates) {
  // Node 0 follows the note's gate and releases within 48 samples (0.001 s); node 1 has a constant
  // gate.
  auto inst = play({node("follow", "adsr", {{"gate", k(-0.5)}, {"attack", k(0)}, {"release", k(0.001)}}),
                    node("held", "adsr", {{"gate", k(0.8)}, {"attack", k(0)}}),
                    node("s", "sine")},
                   2);
  inst->note_on(note(1));
  render(*inst, 64);
  const Voice& v = voice0(*inst);
  EXPECT_GT(v.outputs[0], 0.6f);
  EXPECT_GT(v.outputs[1], 0.6f);
  inst->note_off(1);
  render(*inst, 640);
  EXPECT_EQ(v.outputs[0], 0.0f) << "the note's gate closed";
  EXPECT_GT(v.outputs[1], 0.6f) << "a constant gate stays open";
}

TEST(PatchVoice, OutputSoftClipsToExactlyOne) {
  // Node 0 is +1000 and clips to +1; node n subtracts 1000 with no 'a' and clips to −1.
  auto inst = play({node("c", "add", {{"a", k(1000)}}), node("n", "sub", {{"b", k(1000)}})}, 0);
  inst->note_on(note(1));
  const auto out = render(*inst, 4);
  EXPECT_FLOAT_EQ(out.left[0], 1.0f);
  auto neg = play({node("c", "add", {{"a", k(1000)}}), node("n", "sub", {{"b", k(1000)}})}, 1);
  neg->note_on(note(1));
  EXPECT_FLOAT_EQ(render(*neg, 4).left[0], -1.0f);
}

TEST(PatchVoice, ClipAndFilterModes) {
  // Node c has lo above hi; the loop checks that its output stays 0.
  auto inst = play({node("s", "saw"),
                    node("c", "clip", {{"in", at(0)}, {"lo", k(1)}, {"hi", k(-1)}}),
                    node("lp", "lowpass", {{"in", at(0)}, {"cutoff", k(800)}, {"q", k(2)}}),
                    node("hp", "highpass", {{"in", at(0)}, {"cutoff", k(800)}, {"q", k(2)}}),
                    node("bp", "bandpass", {{"in", at(0)}, {"cutoff", k(800)}, {"q", k(2)}}),
                    node("low", "svf", {{"in", at(0)}, {"cutoff", k(800)}, {"q", k(2)}, {"mode", k(0.4)}}),
                    node("notch", "svf", {{"in", at(0)}, {"cutoff", k(800)}, {"q", k(2)}, {"mode", k(3)}}),
                    node("band", "svf", {{"in", at(0)}, {"cutoff", k(800)}, {"q", k(2)}, {"mode", k(1)}})},
                   0);
  inst->note_on(note(1, 110.0f));
  const Voice& v = voice0(*inst);
  bool moved = false;
  for (int i = 0; i < 300; ++i) {
    render(*inst, 1);
    ASSERT_EQ(v.outputs[1], 0.0f);
    // A fractional mode of 0.4 gives exactly the low-pass output, mode 3 gives low-pass plus
    // high-pass, and mode 1 matches the band-pass to within 1e-7.
    ASSERT_EQ(v.outputs[5], v.outputs[2]);
    ASSERT_EQ(v.outputs[6], v.outputs[2] + v.outputs[3]);
    ASSERT_NE(v.outputs[7], v.outputs[2] + 1.0f);
    ASSERT_NEAR(v.outputs[7], v.outputs[4], 1e-7f);
    moved = moved || v.outputs[2] != 0.0f;
  }
  // This guards against the equalities holding only because every filter stayed silent.
  EXPECT_TRUE(moved);
}

TEST(PatchVoice, ReleaseFadeWithoutAnEnvelope) {
  // With no envelope, the release parameter of 0.001 s sets a linear fade of 48 samples after
  // note_off.
  auto inst = play({node("s", "add", {{"a", k(0.5)}})}, 0, std::nullopt, {{"gain", 0.0}, {"release", 0.001}});
  inst->note_on(note(1));
  render(*inst, 64);
  inst->note_off(1);
  const Voice& v = voice0(*inst);
  EXPECT_FLOAT_EQ(v.step, 1.0f / 48.0f);
  const auto out = render(*inst, 64);
  // 48 steps of 1/48 in 32 bits leave a rest of about 2e-7, which the
  // 49th removes.
  EXPECT_GT(out.left[46], 0.01f);
  // Rounding leaves about 2e-7 after 48 steps; the 49th step brings the output to exact 0, and the
  // voice is then freed.
  EXPECT_LT(out.left[47], 1e-6f);
  EXPECT_EQ(out.left[48], 0.0f);
  EXPECT_EQ(inst->active_voices(), 0u);
}

TEST(PatchVoice, AmplitudeEnvelopeDecidesTheEnd) {
  // An envelope whose gate never opens keeps the voice sounding.
  auto closed = play({node("e", "adsr", {{"gate", k(0)}}), node("s", "sine")}, 1, 0u);
  closed->note_on(note(1));
  closed->note_off(1);
  render(*closed, 48000);
  EXPECT_EQ(closed->active_voices(), 1u);

  // With the note's gate and a 0.01 s release (480 samples), the voice ends within the 4800 frames
  // after note_off.
  auto env = play({node("e", "adsr", {{"release", k(0.01)}}), node("s", "mul", {{"a", at(0)}})}, 1, 0u);
  env->note_on(note(1));
  render(*env, 640);
  EXPECT_EQ(env->active_voices(), 1u);
  env->note_off(1);
  render(*env, 4800);
  EXPECT_EQ(env->active_voices(), 0u);
}

TEST(PatchVoice, NoiseAndSampleAndHoldDependOnTheNoteSeed) {
  // The two notes get different seeds from their ids, so both the noise and the sample-and-hold
  // lfo (shape 4) must differ between slots.
  auto inst = play({node("n", "noise"), node("l", "lfo", {{"shape", k(4)}, {"rate", k(200)}}),
                    node("m", "add", {{"a", at(0)}, {"b", at(1)}})},
                   2);
  inst->note_on(note(1));
  inst->note_on(note(2));
  auto& p = poly_of<Patch>(*inst);
  render(*inst, 1000);
  const Voice& a = p.slots[0].voice;
  const Voice& b = p.slots[1].voice;
  EXPECT_NE(a.outputs[0], b.outputs[0]);
  EXPECT_NE(a.outputs[1], b.outputs[1]);
  EXPECT_EQ(std::get<LfoState>(a.states[1]).lfo.shape(), tonvel_dsp::core::LfoShape::SampleHold);
}

TEST(PatchVoice, LfoShapeThreeIsASquare) {
  // 100 Hz at 48 kHz is 480 samples per cycle, and amp 0.5 makes every sample ±0.5.
  auto inst = play({node("l", "lfo", {{"shape", k(3)}, {"rate", k(100)}, {"amp", k(0.5)}})}, 0);
  inst->note_on(note(1));
  const Voice& v = voice0(*inst);
  EXPECT_EQ(std::get<LfoState>(v.states[0]).lfo.shape(), tonvel_dsp::core::LfoShape::Square);
  for (int i = 0; i < 480; ++i) {
    render(*inst, 1);
    ASSERT_EQ(std::fabs(v.outputs[0]), 0.5f);
    // Half a cycle is 240 samples; the 32-bit phase sum decides the
    // boundary sample itself.
    if (i < 239 || (i > 241 && i < 479)) {
      ASSERT_EQ(v.outputs[0] > 0.0f, i < 240) << i;
    }
  }
}

// A typical subtractive patch: two detuned saws, a resonant low-pass swept
// by an envelope, an amplitude envelope and a feedback delay.
std::vector<PatchNode> typical_patch() {
  // Index map: 0–1 oscillators, 2 their mix, 3 the filter envelope, 4–5 the cutoff (3000·env +
  // 200, so 200 to 3200 Hz), 6 the low-pass, 7 the amplitude envelope, 8 the VCA, 9 the echo, 10
  // the output mix.
  return {
      node("o1", "saw"),
      node("o2", "pulse", {{"freq", note_value(NoteControl::Freq)}, {"width", k(0.3)}}),
      node("mix", "mix", {{"a", at(0)}, {"b", at(1)}}),
      node("fenv", "adsr", {{"attack", k(0.01)}, {"decay", k(0.3)}, {"sustain", k(0.2)}}),
      node("cut", "mul", {{"a", at(3)}, {"b", k(3000)}}),
      node("cut2", "add", {{"a", at(4)}, {"b", k(200)}}),
      node("lp", "lowpass", {{"in", at(2)}, {"cutoff", at(5)}, {"q", k(3)}}),
      node("env", "adsr", {{"attack", k(0.005)}, {"release", k(0.1)}}),
      node("vca", "mul", {{"a", at(6)}, {"b", at(7)}}),
      node("echo", "delay", {{"in", at(8)}, {"time", k(0.013)}, {"feedback", k(0.4)}, {"max", k(0.05)}}),
      node("out", "mix", {{"a", at(8)}, {"b", at(9)}, {"t", k(0.3)}}),
  };
}

TEST(PatchVoice, GoldenRender) {
  // Both runs build fresh instruments and must give the same hash, so nothing carries over between
  // builds.
  for (int run = 0; run < 2; ++run) {
    auto inst = play(typical_patch(), 10, 7u, {{"gain", -6.0}});
    inst->note_on(note(1, 220.0f));
    inst->note_on(note(2, 330.0f));
    auto out = render(*inst, 2400);
    inst->note_off(1);
    const auto tail = render(*inst, 2400);
    // The held and released halves are joined, so the hash covers note 1's release while note 2
    // keeps sounding.
    out.left.insert(out.left.end(), tail.left.begin(), tail.left.end());
    out.right.insert(out.right.end(), tail.right.begin(), tail.right.end());
    EXPECT_EQ(testing::hash_of(out), 0xc5f47f702497088dull) << "0x" << std::hex << testing::hash_of(out);
  }
}

TEST(PatchVoice, AudioThreadCallsDoNotAllocate) {
  auto nodes = typical_patch();
  // The added nodes get indexes 11–15: modal reads the pink noise and fm is phase-modulated by the
  // wavetable.
  nodes.push_back(node("n", "pink"));
  nodes.push_back(node("w", "wavetable", {{"shape", k(1)}}));
  nodes.push_back(node("r", "modal", {{"in", at(11)}, {"decay", k(0.2)}}));
  nodes.push_back(node("f", "fm", {{"feedback", k(1)}, {"pm", at(12)}}));
  nodes.push_back(node("l", "lfo", {{"shape", k(4)}}));
  auto inst = play(nodes, 10, 7u);
  std::vector<float> l(64), r(64);
  // Allocations are counted from here on, so only the audio-thread calls in the loop are measured.
  tonvel_testing::AllocationScope scope;
  for (uint64_t id = 1; id < 20; ++id) {
    inst->note_on(note(id, 50.0f * static_cast<float>(id)));
    inst->pitch_bend(id, -2.0f);
    inst->set_param(0, -3.0f);
    inst->process(l, r);
    // The previous id is released after each process call, so voices are both started and ended
    // inside the counted scope.
    inst->note_off(id - 1);
  }
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
}  // namespace tonvel_instruments::patch

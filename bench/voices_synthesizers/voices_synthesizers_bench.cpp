// How many voices of an engine one core renders in real time at 48 kHz.
// Each benchmark holds `voices` notes and renders 64-frame blocks, as the
// runtime does; the counter "realtime_voices" is voices × audio seconds per
// second of CPU time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "common/instrument_setup.hpp"

namespace {

using tonvel_bench::engine_spec;
using tonvel_bench::kBlock;
using tonvel_ir::music::InstrumentSpec;
using tonvel_ir::patch::NoteControl;
using tonvel_ir::patch::PatchInput;
using tonvel_ir::patch::PatchNode;

PatchNode node(std::string name, std::string kind, std::map<std::string, PatchInput> inputs = {}) {
  PatchNode n;
  n.name = std::move(name);
  n.kind = std::move(kind);
  n.inputs = std::move(inputs);
  return n;
}

// Two oscillators, an envelope-swept resonant low-pass, an amplitude
// envelope and a short feedback delay: eleven nodes.
InstrumentSpec typical_patch() {
  const auto k = PatchInput::constant;
  const auto at = PatchInput::node;
  InstrumentSpec s{.name = "bench", .model = "patch", .params = {}, .patch = {}};
  s.patch = tonvel_ir::patch::PatchSpec{
      {node("o1", "saw"),
       node("o2", "pulse", {{"freq", PatchInput::note(NoteControl::Freq)}, {"width", k(0.3)}}),
       node("mix", "mix", {{"a", at(0)}, {"b", at(1)}}),
       node("fenv", "adsr", {{"attack", k(0.01)}, {"decay", k(0.3)}, {"sustain", k(0.2)}}),
       node("cut", "mul", {{"a", at(3)}, {"b", k(3000)}}),
       node("cut2", "add", {{"a", at(4)}, {"b", k(200)}}),
       node("lp", "lowpass", {{"in", at(2)}, {"cutoff", at(5)}, {"q", k(3)}}),
       node("env", "adsr", {{"attack", k(0.005)}, {"release", k(0.1)}}),
       node("vca", "mul", {{"a", at(6)}, {"b", at(7)}}),
       node("echo", "delay", {{"in", at(8)}, {"time", k(0.013)}, {"feedback", k(0.4)}, {"max", k(0.05)}}),
       node("out", "mix", {{"a", at(8)}, {"b", at(9)}, {"t", k(0.3)}})},
      10,
      7};
  return s;
}

void render_voices(benchmark::State& state, const InstrumentSpec& spec) {
  const auto voices = static_cast<size_t>(state.range(0));
  auto made = tonvel_bench::prepared_instrument(state, spec, voices);
  if (!made) return;
  auto& inst = *made;
  tonvel_bench::start_notes(inst, voices, 48.0f);
  std::vector<float> left(kBlock), right(kBlock);
  for (auto _ : state) {
    inst.process(left, right);
    benchmark::DoNotOptimize(left.data());
  }
  if (inst.active_voices() != voices) state.SkipWithError("voices ended during the run");
  tonvel_bench::count_realtime_voices(state, voices);
}

// As render_voices, but the notes start five samples apart, so that their
// control ticks fall on different samples, as they do in a piece.
void render_staggered_voices(benchmark::State& state, const InstrumentSpec& spec) {
  const auto voices = static_cast<size_t>(state.range(0));
  auto made = tonvel_bench::prepared_instrument(state, spec, voices);
  if (!made) return;
  auto& inst = *made;
  std::vector<float> left(kBlock), right(kBlock);
  for (size_t i = 0; i < voices; ++i) {
    const float pitch = 48.0f + static_cast<float>(i % 24);
    inst.note_on({.id = i + 1,
                  .pitch = pitch,
                  .freq = 440.0f * std::exp2((pitch - 69.0f) / 12.0f),
                  .velocity = 0.8f,
                  .articulation = tonvel_ir::music::Articulation::Normal});
    inst.process(std::span(left).first(5), std::span(right).first(5));
  }
  for (auto _ : state) {
    inst.process(left, right);
    benchmark::DoNotOptimize(left.data());
  }
  if (inst.active_voices() != voices) state.SkipWithError("voices ended during the run");
  tonvel_bench::count_realtime_voices(state, voices);
}

// Three-note chords of the pad preset, a new one every half second while
// the last ones ring out in their release, as a pad part plays: twelve
// voices whose envelopes are in different stages and whose control ticks
// fall on different samples.
void BM_SynthPadChords(benchmark::State& state) {
  constexpr size_t kVoices = 12;
  constexpr size_t kBlocksPerChord = 375;  // half a second of 64-frame blocks
  auto made = tonvel_bench::prepared_instrument(state, engine_spec("synth", {{"preset", "pad"}}),
                                                kVoices);
  if (!made) return;
  auto& inst = *made;
  std::vector<float> left(kBlock), right(kBlock);
  uint64_t id = 0;
  size_t block = 0;
  for (auto _ : state) {
    if (block % kBlocksPerChord == 0) {
      for (uint64_t k = 0; k < 3; ++k) {
        if (id >= 3) inst.note_off(id - 2);
        const float pitch = 60.0f + static_cast<float>((id * 4 + k * 3) % 12);
        id += 1;
        inst.note_on({.id = id,
                      .pitch = pitch,
                      .freq = 440.0f * std::exp2((pitch - 69.0f) / 12.0f),
                      .velocity = 0.8f,
                      .articulation = tonvel_ir::music::Articulation::Normal});
      }
    }
    block += 1;
    inst.process(left, right);
    benchmark::DoNotOptimize(left.data());
  }
  tonvel_bench::count_realtime_voices(state, kVoices);
}

void BM_Synth(benchmark::State& state) { render_voices(state, engine_spec("synth")); }
void BM_SynthUnisonPad(benchmark::State& state) { render_voices(state, engine_spec("synth", {{"preset", "pad"}})); }
void BM_SynthUnisonPadStaggered(benchmark::State& state) {
  render_staggered_voices(state, engine_spec("synth", {{"preset", "pad"}}));
}
void BM_SynthLead(benchmark::State& state) { render_voices(state, engine_spec("synth", {{"preset", "lead"}})); }
void BM_Fm(benchmark::State& state) { render_voices(state, engine_spec("fm", {{"preset", "organ"}})); }
void BM_PatchTypical(benchmark::State& state) { render_voices(state, typical_patch()); }

BENCHMARK(BM_Synth)->Arg(1)->Arg(16);
// 6 and 9 voices: a group of eight lanes, and of sixteen, part empty.
BENCHMARK(BM_SynthUnisonPad)->Arg(3)->Arg(6)->Arg(9)->Arg(16);
BENCHMARK(BM_SynthUnisonPadStaggered)->Arg(16);
BENCHMARK(BM_SynthPadChords);
// A lead sounds one to three voices: a note and the releases before it.
BENCHMARK(BM_SynthLead)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_Fm)->Arg(1)->Arg(16);
BENCHMARK(BM_PatchTypical)->Arg(1)->Arg(16);

}  // namespace

// How many voices of the string and piano engines one core renders in real
// time at 48 kHz. Each benchmark holds `voices` notes and renders 64-frame
// blocks, as the runtime does; every second of audio the notes start again
// (so plucked and struck notes never die away and the note-start cost is
// counted too). The counter "realtime_voices" is voices × audio seconds per
// second of CPU time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tonvel_instruments/engine_registry.hpp"

namespace {

using tonvel_ir::music::InstrumentSpec;
using tonvel_ir::music::ParamMap;

constexpr float kRate = 48000.0f;
constexpr size_t kBlock = 64;
// Blocks in one second of audio: the notes restart this often.
constexpr size_t kRestartBlocks = 750;

void start_notes(tonvel_instruments::instrument::Instrument& inst, size_t voices) {
  for (size_t i = 0; i < voices; ++i) {
    const float pitch = 36.0f + static_cast<float>(i % 24);
    inst.note_on({.id = i + 1,
                  .pitch = pitch,
                  .freq = 440.0f * std::exp2((pitch - 69.0f) / 12.0f),
                  .velocity = 0.8f,
                  .articulation = 0});
  }
}

void render_voices(benchmark::State& state, const std::string& model, const ParamMap& params) {
  const auto voices = static_cast<size_t>(state.range(0));
  const InstrumentSpec spec{.name = "bench", .model = model, .params = params, .patch = {}};
  auto made = tonvel_instruments::instrument::create_instrument(spec, 440.0, 1);
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return;
  }
  auto& inst = **made;
  inst.prepare(kRate, kBlock, voices);
  std::vector<float> left(kBlock), right(kBlock);
  size_t block = 0;
  size_t fewest = voices;
  for (auto _ : state) {
    if (block % kRestartBlocks == 0) {
      inst.reset();
      start_notes(inst, voices);
    }
    inst.process(left, right);
    benchmark::DoNotOptimize(left.data());
    ++block;
    if (block % kRestartBlocks == kRestartBlocks - 1) fewest = std::min(fewest, inst.active_voices());
  }
  state.counters["realtime_voices"] =
      benchmark::Counter(static_cast<double>(voices) * static_cast<double>(kBlock) / kRate,
                         benchmark::Counter::kIsIterationInvariantRate);
  // Voices still sounding at the end of each second (the fewest seen).
  state.counters["voices_at_restart"] = static_cast<double>(fewest);
}

ParamMap preset(const char* name) { return {{"preset", std::string(name)}}; }

void BM_PluckedNylon(benchmark::State& s) { render_voices(s, "plucked_string", preset("nylon_guitar")); }
void BM_PluckedDulcimer(benchmark::State& s) { render_voices(s, "plucked_string", preset("dulcimer")); }
void BM_BassFinger(benchmark::State& s) { render_voices(s, "bass", preset("finger")); }
void BM_BassAcid(benchmark::State& s) { render_voices(s, "bass", preset("acid")); }
void BM_BowedViolin(benchmark::State& s) { render_voices(s, "bowed_string", preset("violin")); }
void BM_BowedSection(benchmark::State& s) { render_voices(s, "bowed_string", preset("section")); }
void BM_PianoGrand(benchmark::State& s) { render_voices(s, "piano", preset("grand")); }

BENCHMARK(BM_PluckedNylon)->Arg(1)->Arg(16);
BENCHMARK(BM_PluckedDulcimer)->Arg(16);
BENCHMARK(BM_BassFinger)->Arg(1)->Arg(16);
BENCHMARK(BM_BassAcid)->Arg(16);
BENCHMARK(BM_BowedViolin)->Arg(1)->Arg(16);
BENCHMARK(BM_BowedSection)->Arg(16);
BENCHMARK(BM_PianoGrand)->Arg(1)->Arg(16);

}  // namespace

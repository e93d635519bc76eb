// How many voices of the string and piano engines one core renders in real
// time at 48 kHz. Each benchmark holds `voices` notes and renders 64-frame
// blocks, as the runtime does; every second of audio the notes start again
// (so plucked and struck notes never die away and the note-start cost is
// counted too). The counter "realtime_voices" is voices × audio seconds per
// second of CPU time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/instrument_setup.hpp"

namespace {

using tonvel_bench::kBlock;
using tonvel_ir::music::ParamMap;

// Blocks in one second of audio: the notes restart this often.
constexpr size_t kRestartBlocks = 750;
// The notes start from C2.
constexpr float kLowest = 36.0f;

void render_voices(benchmark::State& state, const std::string& model, const ParamMap& params) {
  const auto voices = static_cast<size_t>(state.range(0));
  auto made = tonvel_bench::prepared_instrument(state, tonvel_bench::engine_spec(model, params), voices);
  if (!made) return;
  auto& inst = *made;
  std::vector<float> left(kBlock), right(kBlock);
  size_t block = 0;
  size_t fewest = voices;
  for (auto _ : state) {
    if (block % kRestartBlocks == 0) {
      inst.reset();
      tonvel_bench::start_notes(inst, voices, kLowest);
    }
    inst.process(left, right);
    benchmark::DoNotOptimize(left.data());
    ++block;
    if (block % kRestartBlocks == kRestartBlocks - 1) fewest = std::min(fewest, inst.active_voices());
  }
  tonvel_bench::count_realtime_voices(state, voices);
  // Voices still sounding at the end of each second (the fewest seen).
  state.counters["voices_at_restart"] = static_cast<double>(fewest);
}

ParamMap preset(const char* name) { return {{"preset", std::string(name)}}; }

void BM_PluckedNylon(benchmark::State& s) { render_voices(s, "plucked_string", preset("nylon_guitar")); }
void BM_PluckedDulcimer(benchmark::State& s) { render_voices(s, "plucked_string", preset("dulcimer")); }
void BM_BassFinger(benchmark::State& s) { render_voices(s, "bass", preset("finger")); }
void BM_BassAcid(benchmark::State& s) { render_voices(s, "bass", preset("acid")); }
// One or two voices: a solo line whose notes overlap in their release.
void BM_BowedViolin(benchmark::State& s) { render_voices(s, "bowed_string", preset("violin")); }
void BM_BowedSection(benchmark::State& s) { render_voices(s, "bowed_string", preset("section")); }
// Two and four players per note: the players of several voices share one
// vector of eight or sixteen lanes.
void BM_BowedDuet(benchmark::State& s) {
  render_voices(s, "bowed_string", {{"preset", std::string("section")}, {"players", 2.0}});
}
void BM_BowedQuartet(benchmark::State& s) {
  render_voices(s, "bowed_string", {{"preset", std::string("section")}, {"players", 4.0}});
}
void BM_PianoGrand(benchmark::State& s) { render_voices(s, "piano", preset("grand")); }

BENCHMARK(BM_PluckedNylon)->Arg(1)->Arg(16);
BENCHMARK(BM_PluckedDulcimer)->Arg(16);
BENCHMARK(BM_BassFinger)->Arg(1)->Arg(2)->Arg(16);
BENCHMARK(BM_BassAcid)->Arg(16);
BENCHMARK(BM_BowedViolin)->Arg(1)->Arg(2)->Arg(16);
// Six and nine voices of three players: the chords of a string section,
// five voices to a sixteen-lane vector.
BENCHMARK(BM_BowedSection)->Arg(3)->Arg(6)->Arg(9)->Arg(16);
BENCHMARK(BM_BowedDuet)->Arg(16);
BENCHMARK(BM_BowedQuartet)->Arg(16);
BENCHMARK(BM_PianoGrand)->Arg(1)->Arg(16);

}  // namespace

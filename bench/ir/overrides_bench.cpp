// Applying 100,000 studio edits to a program of a million notes: notes are
// found through per-track indexes, deletions are removed in one pass per
// track, so the cost stays near linear in the program.

#include <benchmark/benchmark.h>

#include "generated_program.hpp"
#include "tonvel_ir/overrides/overrides_json.hpp"

namespace {

using tonvel_ir::music::Program;
using tonvel_ir::overrides::AddedNote;
using tonvel_ir::overrides::NoteOverride;
using tonvel_ir::overrides::Overrides;
using tonvel_ir::overrides::StripOverride;
using tonvel_ir::time::Rational;

// Edits spread over every track: re-pitches, moves, velocity changes and
// deletions, a few stale edits that conflict, some added notes and strips.
Overrides edits(const Program& p, std::size_t count) {
  Overrides o;
  o.notes.reserve(count);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t k = 0; k < count; ++k) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const auto& track = p.tracks[(state >> 33) % p.tracks.size()];
    const auto& note = track.notes[(state >> 13) % track.notes.size()];
    NoteOverride e{track.name,
                   static_cast<std::uint32_t>(note.id & 0xFFFFFFFFu),
                   note.notated_start,
                   note.pitch,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   std::nullopt,
                   false};
    switch (k % 5) {
      case 0: e.pitch = note.pitch + 1; break;
      case 1: e.start = *tonvel_ir::time::checked_add(note.start, Rational{1, 32}); break;
      case 2: e.velocity = 0.5f; break;
      case 3: e.deleted = true; break;
      default: e.original_pitch = note.pitch + 0.5; break;  // stale: a conflict
    }
    o.notes.push_back(std::move(e));
  }
  for (std::size_t k = 0; k < 1000; ++k) {
    o.added.push_back(AddedNote{p.tracks[k % p.tracks.size()].name,
                                *Rational::make(static_cast<std::int64_t>(k), 8), Rational{1, 8},
                                60.0, 0.7f});
  }
  for (const auto& track : p.tracks) o.strips.push_back(StripOverride{track.name, -6.0, 0.2, false, std::nullopt});
  return o;
}

void BM_OverridesApply(benchmark::State& state) {
  static const Program base = tonvel_ir::bench::generated_program(1'000'000, 16);
  const Overrides o = edits(base, static_cast<std::size_t>(state.range(0)));
  std::size_t conflicts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Program p = base;
    state.ResumeTiming();
    conflicts = o.apply(p).size();
    benchmark::DoNotOptimize(p.stats);
    state.PauseTiming();
    { Program drop = std::move(p); }
    state.ResumeTiming();
  }
  state.counters["edits"] = static_cast<double>(o.notes.size());
  state.counters["conflicts"] = static_cast<double>(conflicts);
}
BENCHMARK(BM_OverridesApply)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Reading a document of 100,000 note edits, as the studio sends it with
// every compile.
void BM_OverridesRead(benchmark::State& state) {
  std::string text = R"({"strips": [{"strip": "lead", "gain_db": -6.0, "mute": false}], "notes": [)";
  for (std::int64_t k = 0; k < state.range(0); ++k) {
    if (k) text += ',';
    text += R"({"track": "track )" + std::to_string(k % 16) + R"(", "index": )" +
            std::to_string(k) + R"(, "original_start": {"num": )" + std::to_string(k) +
            R"(, "den": 16}, "original_pitch": 60.0, "pitch": 61.5, "velocity": 0.5})";
  }
  text += R"(], "added": [["track 0", [1, 4], [1, 8], 64, 0.8]]})";
  for (auto _ : state) {
    auto o = tonvel_ir::overrides::read_overrides(text);
    benchmark::DoNotOptimize(o);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OverridesRead)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

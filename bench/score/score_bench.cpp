// Engraving a 10,000-note composition of 8 parts, and writing it as the
// score document and as MusicXML. The rhythm mixes what engraving works on:
// eighths to beam, dotted values, triplets, a tie over every other bar line,
// three-note chords, rests and a second voice.

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "tonvel_interop/musicxml/musicxml.hpp"
#include "tonvel_interop/score/build.hpp"
#include "tonvel_interop/score/score_json.hpp"

namespace {

using tonvel_ir::music::NoteEvent;
using tonvel_ir::music::Program;
using tonvel_ir::time::Rational;

constexpr std::size_t kParts = 8;
// This gives 1,250 notes per part (10,000 / 8), and composition() stops each part at exactly that
// count.
constexpr std::size_t kNotes = 10000;

// One bar-and-a-half figure of (offset in 1/24 of a whole, length in 1/24,
// pitch step, chord size), repeated: 24/24 is one 4/4 bar.
struct Step {
  int at;
  int length;
  int pitch;
  int chord;
};
// One round holds 13 notes: seven single notes and two three-note chords.
constexpr std::array<Step, 9> kFigure{{{0, 3, 0, 1},
                                       {3, 3, 2, 1},
                                       {6, 9, 4, 3},
                                       {15, 2, 5, 1},
                                       {17, 2, 7, 1},
                                       {19, 2, 9, 1},
                                       {21, 6, 11, 1},
                                       {27, 6, 12, 3},
                                       {33, 3, 9, 1}}};
// 36/24 is one and a half 4/4 bars, so round r starts at r * 36 / 24.
constexpr int kFigureLength = 36;

Program composition() {
  Program p = Program::empty("benchmark");
  p.key = tonvel_ir::music::Key{2, 0, 1, tonvel_ir::music::Mode::Major};
  const std::size_t per_part = kNotes / kParts;
  for (std::size_t t = 0; t < kParts; ++t) {
    tonvel_ir::music::Track track;
    track.id = static_cast<std::uint32_t>(t);
    track.name = "part " + std::to_string(t + 1);
    track.instrument = tonvel_ir::music::InstrumentSpec{"GrandPiano", "piano", {}, std::nullopt};
    // Parts 0 to 3 start at 48, 54, 60 and 66, and parts 4 to 7 repeat those registers.
    const double base = 48.0 + 6.0 * static_cast<double>(t % 4);
    // 1,250 is not a multiple of 13: rounds 0 to 95 give 1,248 notes, and round 96 stops after 2
    // more.
    for (int round = 0; track.notes.size() < per_part; ++round) {
      for (const Step& s : kFigure) {
        for (int k = 0; k < s.chord && track.notes.size() < per_part; ++k) {
          NoteEvent n;
          // The track index goes in the high 32 bits and the note's index within its track in the
          // low ones, so ids stay distinct across parts: part 3's sixth note gets (3 << 32) | 5.
          n.id = (static_cast<std::uint64_t>(t) << 32) | track.notes.size();
          // The offset is in 1/24 of a whole: in round 2, the step at 6 starts at (72 + 6) / 24 =
          // 78/24.
          n.start = *Rational::make(round * kFigureLength + s.at, 24);
          n.duration = *Rational::make(s.length, 24);
          n.notated_start = n.start;
          n.notated_duration = n.duration;
          // Chord notes stack 4 steps apart above the step's pitch. In every round where round % 3
          // == 2, the lowest note is raised by 1.
          n.pitch = base + s.pitch + 4 * k + (round % 3 == 2 && k == 0 ? 1 : 0);
          // A second voice of held notes under every third figure.
          n.voice = (round % 3 == 0 && s.at == 0) ? 1 : 0;
          // The held note lasts a whole (24/24) instead of its step length, so it overlaps the
          // first-voice notes that follow it in the figure.
          if (n.voice == 1) n.duration = n.notated_duration = Rational{1, 1};
          track.notes.push_back(n);
        }
      }
    }
    p.tracks.push_back(std::move(track));
  }
  // Called after every track is in, so the stats it refreshes cover all notes.
  p.refresh_stats();
  return p;
}

const Program& program() {
  // Built once on first use and shared by every benchmark below.
  static const Program p = composition();
  return p;
}

void BM_BuildScore(benchmark::State& state) {
  for (auto _ : state) {
    auto score = tonvel_interop::score::build_score(program());
    benchmark::DoNotOptimize(score);
  }
  // Counts the fixed 10,000 notes per iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kNotes));
}
BENCHMARK(BM_BuildScore)->Unit(benchmark::kMillisecond);

void BM_ScoreJson(benchmark::State& state) {
  // The score is engraved once outside the loop, so only serialization is timed. A new string and
  // writer are made in each iteration, so each output starts empty.
  const auto score = tonvel_interop::score::build_score(program());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
    tonvel_interop::score::serialize(score, w);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  // bytes holds the last iteration's output size, multiplied here by the iteration count.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScoreJson)->Unit(benchmark::kMillisecond);

void BM_MusicXml(benchmark::State& state) {
  const auto score = tonvel_interop::score::build_score(program());
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Same setup as BM_ScoreJson; only the conversion of the prebuilt score to MusicXML text is
    // timed.
    auto text = tonvel_interop::musicxml::score_to_musicxml(score);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MusicXml)->Unit(benchmark::kMillisecond);

// The whole export: engrave, then both documents.
void BM_EngraveAndWriteBoth(benchmark::State& state) {
  // Each iteration engraves again, so the timing covers engraving plus both writers.
  for (auto _ : state) {
    const auto score = tonvel_interop::score::build_score(program());
    std::string json;
    tonvel_base::JsonWriter w(json, tonvel_base::JsonLayout::Compact);
    tonvel_interop::score::serialize(score, w);
    auto xml = tonvel_interop::musicxml::score_to_musicxml(score);
    benchmark::DoNotOptimize(json);
    benchmark::DoNotOptimize(xml);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kNotes));
}
BENCHMARK(BM_EngraveAndWriteBoth)->Unit(benchmark::kMillisecond);

}  // namespace

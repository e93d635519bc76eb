// MIDI interchange speed: reading and importing a file of 100,000 notes,
// importing tens of thousands of tracks of one name, and writing a program
// of 1,000,000 notes.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "tonvel_interop/midi/import.hpp"
#include "tonvel_interop/midi/parse.hpp"
#include "tonvel_interop/midi/write.hpp"

namespace {

using tonvel_ir::music::NoteEvent;
using tonvel_ir::music::Program;
using tonvel_ir::music::Track;
using tonvel_ir::time::Rational;

// `tracks` tracks of `per_track` notes: runs of sixteenths with a three-note
// chord every bar and a held note overlapping the run, so that the import
// builds chords and a second voice.
Program program_of(std::uint32_t tracks, std::uint32_t per_track) {
  Program p = Program::empty("Bench");
  for (std::uint32_t t = 0; t < tracks; ++t) {
    Track track;
    track.id = t;
    track.name = "part " + std::to_string(t);
    track.instrument = tonvel_ir::music::InstrumentSpec{"synth", "synth", {}, {}};
    track.notes.reserve(per_track);
    for (std::uint32_t i = 0; track.notes.size() < per_track; ++i) {
      const std::int64_t bar = i / 16;
      const std::int64_t step = i % 16;
      auto add = [&](Rational start, Rational length, double pitch, float velocity) {
        if (track.notes.size() >= per_track) return;
        NoteEvent n;
        n.start = start;
        n.duration = length;
        n.pitch = pitch;
        n.velocity = velocity;
        track.notes.push_back(n);
      };
      const Rational start = *Rational::make(bar * 16 + step, 16);
      if (step == 0) {
        for (double pitch : {48.0, 52.0, 55.0}) add(start, Rational{1, 2}, pitch + t % 12, 0.6f);
        add(start, Rational{3, 4}, 36.0 + t % 12, 0.5f);
      }
      add(start, Rational{1, 16}, 60.0 + static_cast<double>((i * 7) % 24), 0.4f + 0.03f * (i % 16));
    }
    p.tracks.push_back(std::move(track));
  }
  return p;
}

void BM_ReadAndImport100kNotes(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes =
      tonvel_interop::midi::program_to_midi(program_of(4, 25'000)).bytes;
  std::size_t source_bytes = 0;
  for (auto _ : state) {
    auto file = tonvel_interop::midi::parse_midi(bytes);
    std::string source = tonvel_interop::midi::midi_to_tonvel(*file, "GrandPiano");
    benchmark::DoNotOptimize(source.data());
    source_bytes = source.size();
  }
  state.counters["source_bytes"] = static_cast<double>(source_bytes);
  state.SetItemsProcessed(state.iterations() * 100'000);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadAndImport100kNotes)->Unit(benchmark::kMillisecond);

void BM_ReadOnly100kNotes(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes =
      tonvel_interop::midi::program_to_midi(program_of(4, 25'000)).bytes;
  for (auto _ : state) {
    auto file = tonvel_interop::midi::parse_midi(bytes);
    benchmark::DoNotOptimize(file->tracks.data());
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_ReadOnly100kNotes)->Unit(benchmark::kMillisecond);

void BM_Write1MNotes(benchmark::State& state) {
  const Program p = program_of(16, 62'500);
  for (auto _ : state) {
    tonvel_interop::midi::MidiOutput out = tonvel_interop::midi::program_to_midi(p);
    benchmark::DoNotOptimize(out.bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_Write1MNotes)->Unit(benchmark::kMillisecond);

// A file of N tracks all named "Piano", one note each: the import numbers
// them t_piano, t_piano_2, ..., which should cost the same per track
// however many came before.
void BM_ImportSameNamedTracks(benchmark::State& state) {
  tonvel_interop::midi::MidiFile file;
  for (int64_t i = 0; i < state.range(0); ++i) {
    file.tracks.push_back({"Piano", {tonvel_interop::midi::MidiNote{}}});
  }
  for (auto _ : state) {
    std::string source = tonvel_interop::midi::midi_to_tonvel(file, "GrandPiano");
    benchmark::DoNotOptimize(source.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportSameNamedTracks)->Arg(16'384)->Arg(65'535)->Unit(benchmark::kMillisecond);

}  // namespace

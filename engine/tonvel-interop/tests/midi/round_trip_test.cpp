// Round trips: a composition compiled, written as MIDI, read, imported and
// compiled again plays the same notes at the writer's resolution (960 ticks
// per quarter, velocities in 127 steps), under the same tempo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "compile_source.hpp"
#include "midi/timing.hpp"
#include "tonvel_interop/midi/import.hpp"
#include "tonvel_interop/midi/parse.hpp"
#include "tonvel_interop/midi/write.hpp"

namespace tonvel_interop::midi {
namespace {

using tonvel_ir::music::NoteEvent;
using tonvel_ir::music::Program;

// (start tick, length in ticks, key, velocity byte) as the writer stores a note.
using Played = std::tuple<std::uint32_t, std::uint32_t, long, long>;

std::vector<Played> played(const tonvel_ir::music::Track& track) {
  std::vector<Played> out;
  for (const NoteEvent& n : track.notes) {
    const std::uint32_t on = tick_of(n.start);
    const std::uint32_t off = tick_of(*tonvel_ir::time::checked_add(n.start, n.duration));
    out.emplace_back(on, off - on, std::lround(n.pitch), std::lround(n.velocity * 127.0));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<const Program> compile_ok(const std::string& source) {
  const auto out = test::compile_source(source);
  EXPECT_EQ(test::errors_of(out), std::vector<std::string>{}) << source;
  return out.program;
}

MidiFile write_and_read(const Program& p) {
  const MidiOutput m = program_to_midi(p);
  EXPECT_EQ(m.warnings, std::vector<std::string>{});
  auto f = parse_midi(m.bytes);
  EXPECT_TRUE(f.has_value()) << f.error();
  return f ? *f : MidiFile{};
}

struct Case {
  const char* name;
  std::string source;
  // Glides come back as steps, so times in seconds are compared only
  // without them.
  bool ramp = false;
};

std::string piece(const std::string& body) {
  return "import std.music\nimport std.instruments\n\ncomposition \"Round\" {\n" + body + "\n}\n";
}

const Case kCases[] = {
    {"chords", piece("instrument lead: synth {\n"
                     "play [C4, E4, G4] duration 1/4 velocity 0.7\n"
                     "chord [D4, F4, A4, C5] duration 1/8 velocity 0.55\n"
                     "play B3 duration 3/8\n"
                     "play [C4, G4] duration 1/2 velocity 0.31\n}")},
    {"ties across bars", piece("signature 3/4\ninstrument lead: synth {\n"
                               "play C4 duration 1/2\nplay E4 duration 1/2 tie\nplay E4 duration 1/2\n"
                               "play G4 duration 3/4 tie\nplay G4 duration 3/4 tie\nplay G4 duration 1/4\n}")},
    {"tuplets", piece("instrument lead: synth {\n"
                      "tuplet 3 in 2 { play C4 duration 1/8\nplay D4 duration 1/8\nplay E4 duration 1/8 }\n"
                      "tuplet 5 in 4 { repeat 5 { play G4 duration 1/16 } }\n"
                      "tuplet 7 in 4 { repeat 7 { play A4 duration 1/16 velocity 0.61 } }\n"
                      "tuplet 3 in 2 { play C5 duration 1/4\nrest 1/4\nplay B4 duration 1/4 }\n}")},
    {"voices on one track", piece("instrument lead: synth {\n"
                                  "voice { play C4 duration 1/2\nplay D4 duration 1/2 }\n"
                                  "voice { play E4 duration 1/4 velocity 0.5\nplay F4 duration 3/4 }\n"
                                  "voice { rest 1/8\nplay G4 duration 1/8 velocity 0.9\nplay G4 duration 1/4 }\n"
                                  "play C5 duration 1\n}")},
    // A reader pairing note-offs first in, first out gets each its own
    // length back (see the writer's channels for one key).
    {"one key in several voices", piece("instrument lead: synth {\n"
                                        "voice { play C4 duration 1\nplay E4 duration 1/4 }\n"
                                        "voice { rest 1/4\nplay C4 duration 1/4\nplay E4 duration 1/2 }\n"
                                        "voice { play E4 duration 1/2\nplay C4 duration 1/4 }\n}")},
    {"tempo changes", piece("tempo 96bpm\ninstrument lead: synth {\n"
                            "repeat 4 { play C4 duration 1/4 }\ntempo 132bpm\n"
                            "repeat 4 { play D4 duration 1/4 }\ntempo 47.5bpm\nplay E4 duration 1\n}")},
    {"tempo ramp", piece("tempo 96bpm\ninstrument lead: synth {\n"
                         "repeat 4 { play C4 duration 1/4 }\ntempo 60bpm ramp 1\n"
                         "repeat 8 { play E4 duration 1/8 }\nplay F4 duration 1\n}"),
     true},
    {"metre changes", piece("signature 3/4\ninstrument lead: synth {\n"
                            "play C4 duration 3/4\nsignature 7/8\nplay D4 duration 7/8\n"
                            "signature 2/2\nplay E4 duration 1\n}")},
    {"several tracks", piece("instrument a: synth {\nplay C4 velocity 0.1\nplay C8 velocity 1\n}\n"
                             "instrument b: synth {\nrest 1/3\nplay A0 duration 1/3 velocity 0.33\n"
                             "play [A0, A1] duration 2/3 velocity 0.999\n}")},
};

TEST(MidiRoundTrip, CompiledWrittenReadImportedAndCompiledAgainPlaysTheSameNotes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto first = compile_ok(c.source);
    ASSERT_TRUE(first);
    const MidiFile written = write_and_read(*first);
    const std::string imported = midi_to_tonvel(written, "GrandPiano");
    const auto second = compile_ok(imported);
    ASSERT_TRUE(second) << imported;
    ASSERT_EQ(second->tracks.size(), first->tracks.size()) << imported;
    for (std::size_t t = 0; t < first->tracks.size(); ++t) {
      EXPECT_EQ(played(second->tracks[t]), played(first->tracks[t])) << imported;
      // Imported positions are exact multiples of a tick.
      for (const NoteEvent& n : second->tracks[t].notes) {
        EXPECT_EQ(tonvel_ir::time::checked_mul(n.start, tonvel_ir::time::Rational::integer(3840))->den, 1);
      }
      if (c.ramp) continue;
      // Same times in seconds, within the tempo's rounding to microseconds
      // per quarter and to thousandths of a bpm.
      std::vector<double> a, b;
      for (const NoteEvent& n : first->tracks[t].notes) a.push_back(n.start_sec);
      for (const NoteEvent& n : second->tracks[t].notes) b.push_back(n.start_sec);
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-3);
    }
    // Written again, the tempo events fall on the same ticks with the same
    // values up to the bpm text's three decimals.
    const MidiFile again = write_and_read(*second);
    ASSERT_EQ(again.tempos.size(), written.tempos.size());
    for (std::size_t i = 0; i < written.tempos.size(); ++i) {
      EXPECT_EQ(again.tempos[i].tick, written.tempos[i].tick);
      EXPECT_NEAR(again.tempos[i].micros_per_quarter, written.tempos[i].micros_per_quarter,
                  2e-5 * written.tempos[i].micros_per_quarter);
    }
    EXPECT_EQ(again.title, written.title);
  }
}

}  // namespace
}  // namespace tonvel_interop::midi

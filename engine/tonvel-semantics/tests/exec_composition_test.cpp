// Composition runs: the two passes, per-track random streams, the tempo map,
// assembly order and ids, routing and the program document.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "exec_fixture.hpp"
#include "tonvel_ir/music/program_json.hpp"

namespace tonvel_semantics::testing {
namespace {

using tonvel_ir::music::Output;

TEST(ExecComposition, TempoOnlyGivesOnePointAndTheSilentWarning) {
  Piece r(comp("tempo 90bpm"));
  ASSERT_TRUE(r.program);
  ASSERT_EQ(r.program->tempo_map.points.size(), 1u);
  EXPECT_EQ(r.program->tempo_map.points[0].bpm, 90.0);
  EXPECT_EQ(r.program->tempo_map.points[0].at, R(0, 1));
  ASSERT_EQ(r.codes(), std::vector<std::string>{"M4014 this composition has no track, so it is silent"});
  EXPECT_EQ(r.program->title, "t");
}

// lead() puts its second argument at composition level, so 100 bpm is set there while the track
// sets 110 bpm at the same position 0.
TEST(ExecComposition, TwoTempoSetsAtOnePositionConflict) {
  Piece r(lead("tempo 110bpm\nplay C4", "tempo 100bpm"));
  // The conflict is an error, so no program is assembled.
  EXPECT_FALSE(r.program);
  ASSERT_TRUE(r.has("M4004"));
  EXPECT_EQ(r.codes().back(), "M4004 two different tempos (100 and 110 bpm) are set at position 0");
  // The same tempo twice is not a conflict.
  Piece same(lead("tempo 100bpm\nplay C4", "tempo 100bpm"));
  EXPECT_TRUE(same.program);
  EXPECT_FALSE(same.has("M4004"));
}

// No tempo precedes the ramp, so it starts from the default 120 bpm at 0. It reaches 140 bpm four
// bars later. Positions count whole notes, so four bars of the default 4/4 are R(4, 1).
TEST(ExecComposition, RampRunsFromTheTempoInForce) {
  Piece r(comp("tempo 140bpm ramp 4bars"));
  ASSERT_TRUE(r.program);
  const auto& pts = r.program->tempo_map.points;
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0].at, R(0, 1));
  EXPECT_EQ(pts[0].bpm, 120.0);
  // ramp marks a point whose tempo glides toward the next point; the last point only holds its
  // tempo.
  EXPECT_TRUE(pts[0].ramp);
  EXPECT_EQ(pts[1].at, R(4, 1));
  EXPECT_EQ(pts[1].bpm, 140.0);
  EXPECT_FALSE(pts[1].ramp);
}

// A tempo set where a ramp ends takes the ramp's place as its target, so
// 120 -> 60 over a bar followed by 120 at the bar line stays level; a ramp
// that ends before the set slows down and holds its tempo up to it.
TEST(ExecComposition, ASetWhereARampEndsReplacesItsTarget) {
  struct Case {
    const char* ramp;
    std::vector<std::pair<tonvel_ir::time::Rational, double>> points;
  };
  // With "1bars" the ramp and the set meet at 1, so the set's 120 replaces the ramp target 60.
  // With "3/4" the ramp reaches 60 at 3/4, holds it, and 120 starts at 1.
  const Case cases[] = {
      {"1bars", {{R(0, 1), 120.0}, {R(1, 1), 120.0}}},
      {"3/4", {{R(0, 1), 120.0}, {R(3, 4), 60.0}, {R(1, 1), 120.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ramp);
    // at 1bars { ... } puts the tempo set at position 1 without touching the ramp statement.
    Piece r(comp(std::string("tempo 60bpm ramp ") + c.ramp + "\nat 1bars {\ntempo 120bpm\n}"));
    ASSERT_TRUE(r.program);
    const auto& pts = r.program->tempo_map.points;
    ASSERT_EQ(pts.size(), c.points.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_EQ(pts[i].at, c.points[i].first) << i;
      EXPECT_EQ(pts[i].bpm, c.points[i].second) << i;
      // Only the opening point ramps in either case.
      EXPECT_EQ(pts[i].ramp, i == 0) << i;
    }
  }
}

// The track's tempo set at position 1 leaves the default 120 bpm in force from 0, so the map gains
// a point at 0 it never wrote.
TEST(ExecComposition, FirstTempoLaterKeeps120AtZero) {
  Piece r(lead("rest 1\ntempo 60bpm\nplay C4"));
  ASSERT_TRUE(r.program);
  const auto& pts = r.program->tempo_map.points;
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0].bpm, 120.0);
  EXPECT_EQ(pts[1].at, R(1, 1));
  // One whole note at 120 bpm is 2 s; the quarter after it at 60 bpm lasts 1 s.
  EXPECT_DOUBLE_EQ(r.track(0).notes[0].start_sec, 2.0);
  EXPECT_DOUBLE_EQ(r.track(0).notes[0].end_sec, 3.0);
}

// The seed is taken before any track body runs, so its place in the composition does not matter,
// while a different seed must change the draws.
TEST(ExecComposition, SeedAfterTheTracksStillSeedsThem) {
  const std::string body = "play midi(random_int(48, 72))\nplay midi(random_int(48, 72))";
  Piece before(comp("seed 7\ninstrument a: synth {\n" + body + "\n}"));
  Piece after(comp("instrument a: synth {\n" + body + "\n}\nseed 7"));
  Piece other(comp("instrument a: synth {\n" + body + "\n}\nseed 8"));
  ASSERT_TRUE(before.program && after.program && other.program);
  ASSERT_EQ(before.track(0).notes.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(before.track(0).notes[i].pitch, after.track(0).notes[i].pitch);
  }
  EXPECT_EQ(after.program->seed, 7u);
  // With pitches in 48..72, first + 100 × second packs both draws into one number. Unequal sums
  // therefore mean seed 8 changed at least one of the two notes.
  EXPECT_NE(after.track(0).notes[0].pitch + 100 * after.track(0).notes[1].pitch,
            other.track(0).notes[0].pitch + 100 * other.track(0).notes[1].pitch);
}

TEST(ExecComposition, TracksDrawTheirOwnNumbers) {
  const std::string body = "\nplay midi(random_int(0, 127))\nplay midi(random_int(0, 127))\n"
                           "play midi(random_int(0, 127))\n}\n";
  // body ends with the track's closing brace, so both tracks run the same three draws under the
  // same seed.
  Piece r(comp("seed 3\ninstrument a: synth {" + body + "instrument b: synth {" + body));
  ASSERT_TRUE(r.program);
  std::vector<double> a, b;
  for (const auto& n : r.track(0).notes) a.push_back(n.pitch);
  for (const auto& n : r.track(1).notes) b.push_back(n.pitch);
  // The same seed and the same statements still give different pitches, because each track draws
  // from its own stream.
  EXPECT_NE(a, b);
  // A track's numbers depend only on the seed and its index: a first track
  // that draws nothing leaves the second track's numbers unchanged.
  Piece quiet(comp("seed 3\ninstrument a: synth { rest 1 }\ninstrument b: synth {" + body));
  ASSERT_TRUE(quiet.program);
  std::vector<double> b2;
  for (const auto& n : quiet.track(1).notes) b2.push_back(n.pitch);
  EXPECT_EQ(b, b2);
}

// The second 'a' is reported and dropped, so 'b' gets track id 1 rather than 2.
TEST(ExecComposition, DuplicateTrackContributesNothing) {
  Piece r(comp("instrument a: synth { play C4 }\ninstrument a: synth { play D4 }\n"
             "instrument b: synth { play E4 }"));
  ASSERT_TRUE(r.program);
  ASSERT_EQ(r.program->tracks.size(), 2u);
  EXPECT_EQ(r.track(1).name, "b");
  EXPECT_EQ(r.track(1).id, 1u);
  // A note id packs the track id into the high 32 bits and the note's index in its track into the
  // low ones, so b's first note is 1 << 32.
  EXPECT_EQ(r.track(1).notes[0].id, (uint64_t{1} << 32) + 0);
  ASSERT_TRUE(r.has("S2011"));
  EXPECT_EQ(r.diagnostics()[0].message, "track 'a' is declared twice");
  // The duplicate diagnostic carries one related location besides its own span.
  EXPECT_EQ(r.diagnostics()[0].related.size(), 1u);
}

TEST(ExecComposition, TrackLimitAborts) {
  Limits limits;
  limits.max_tracks = 2;
  // Three audio tracks against a limit of two end the run: Q6006 is the last diagnostic and there
  // is no program.
  Piece r(comp("audio a { }\naudio b { }\naudio c { }"), limits);
  EXPECT_FALSE(r.program);
  EXPECT_EQ(r.codes().back(), "Q6006 a composition is limited to 2 tracks");
}

TEST(ExecComposition, RoutingResolvesLaterBusesAndRefusesSelfSends) {
  // Buses are indexed in declaration order, verb 0 and group 1. The track's output to group
  // resolves even though group is declared after the track.
  Piece r(comp("instrument a: synth { send verb -6dB pre\noutput group }\n"
             "bus verb { send verb\noutput verb }\nbus group { send verb }"));
  ASSERT_TRUE(r.program);
  ASSERT_EQ(r.track(0).sends.size(), 1u);
  EXPECT_EQ(r.track(0).sends[0].bus, 0u);
  EXPECT_EQ(r.track(0).sends[0].gain_db, -6.0);
  EXPECT_TRUE(r.track(0).sends[0].pre_fader);
  EXPECT_EQ(r.track(0).output, Output::to_bus(1));
  // verb's send and output to itself are both refused with G5001. That leaves verb no sends and
  // the master as its output, and the program is still built.
  EXPECT_TRUE(r.program->buses[0].sends.empty());
  EXPECT_EQ(r.program->buses[0].output, Output::master());
  EXPECT_EQ(r.program->buses[1].sends.size(), 1u);
  EXPECT_EQ(r.codes(), (std::vector<std::string>{"G5001 bus 'verb' cannot send to itself",
                                                 "G5001 bus 'verb' cannot output to itself"}));
}

TEST(ExecComposition, OutputMasterClearsAnEarlierOutput) {
  // A later output master overrides output verb in the same strip, and neither statement produces
  // a diagnostic.
  Piece r(comp("bus verb { }\ninstrument a: synth { output verb\noutput master }\n"
             "bus group { output master }"));
  ASSERT_TRUE(r.program);
  EXPECT_TRUE(r.diagnostics().empty());
  EXPECT_EQ(r.track(0).output, Output::master());
  EXPECT_EQ(r.program->buses[1].output, Output::master());
}

TEST(ExecComposition, UnknownBusSuggestsTheClosest) {
  // 'hal' is not declared, one letter away from the declared 'hall'; the single S2001 carries a
  // fix.
  Piece r(comp("bus hall { }\ninstrument a: synth { send hal }"));
  ASSERT_TRUE(r.program);
  ASSERT_EQ(r.diagnostics().size(), 1u);
  EXPECT_EQ(r.diagnostics()[0].code, "S2001");
  EXPECT_EQ(r.diagnostics()[0].message, "unknown bus 'hal'");
  EXPECT_TRUE(r.diagnostics()[0].fix);
}

TEST(ExecComposition, StatementsOutsideTheirContexts) {
  struct Case {
    std::string source;
    std::string expected;
  };
  // Each source puts one statement in a context that refuses it; only the first diagnostic is
  // compared.
  const std::vector<Case> cases{
      {comp("play C4"), "S2008 'play' is not allowed in a composition"},
      {comp("audio v { play C4 }"), "S2008 'play' is not allowed in an audio track"},
      {comp("bus b { rest 1 }"), "S2008 'rest' is not allowed in a bus"},
      {comp("master { send x }"), "S2008 'send' is not allowed in the master"},
      {lead("key C major"), "S2008 'key' is not allowed in an instrument track"},
      {lead("clip \"a.wav\""), "S2008 'clip' is not allowed in an instrument track"},
      {comp("bus b { instrument x: synth { } }"), "S2008 a track is not allowed in a bus"},
  };
  for (const Case& c : cases) {
    Piece r(c.source);
    ASSERT_FALSE(r.diagnostics().empty()) << c.source;
    EXPECT_EQ(r.codes()[0], c.expected) << c.source;
  }
  // The composition-level play also carries a suggestion that shows where notes belong.
  Piece play(comp("play C4"));
  EXPECT_EQ(play.diagnostics()[0].suggestion,
            "notes belong to instrument tracks: instrument name: Type { play D4 }");
}

TEST(ExecComposition, ProgramFieldsAndMarkers) {
  Piece r(comp("key D minor\nsignature 3/4\ntuning 442Hz\nmaster { sample_rate 44.1kHz\n"
             "peak_limit off }\nmarker \"B\" at 2\nmarker \"A\" at 1\n"
             "instrument a: synth { play C4 }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& p = *r.program;
  // For D the tonic is pitch class 2 and tonic_letter 1, the letter index counting C as 0.
  ASSERT_TRUE(p.key);
  EXPECT_EQ(p.key->tonic, 2);
  EXPECT_EQ(p.key->tonic_letter, 1);
  EXPECT_EQ(p.key->mode, tonvel_ir::music::Mode::Minor);
  ASSERT_EQ(p.signatures.size(), 1u);
  EXPECT_EQ(p.signatures[0].numerator, 3u);
  EXPECT_EQ(p.tuning_hz, 442.0);
  // 44.1kHz is stored as the integer 44100.
  EXPECT_EQ(p.master.sample_rate, 44100u);
  // peak_limit off leaves the limit empty rather than holding a level.
  EXPECT_FALSE(p.master.peak_limit_db);
  // Markers are ordered by position, so "A" at 1 comes before "B" at 2 although it is declared
  // after it.
  ASSERT_EQ(p.markers.size(), 2u);
  EXPECT_EQ(p.markers[0].name, "A");
  // Position 1 is one whole note, which lasts 2 s at the default 120 bpm.
  EXPECT_DOUBLE_EQ(p.markers[0].at_sec, 2.0);
  EXPECT_EQ(p.markers[1].name, "B");
  EXPECT_EQ(p.stats.tracks, 1u);
  EXPECT_TRUE(r.diagnostics().empty());
}

TEST(ExecComposition, ProgramDocumentOfASmallPiece) {
  // Two chord notes at one start, each an eighth, both staccato.
  Piece r(lead("play [E4, C4] duration 1/8 velocity 0.5 staccato"));
  ASSERT_TRUE(r.program);
  const std::string doc = tonvel_ir::music::program_json(*r.program);
  // Sorted by pitch at one start; the staccato halves the sounding length.
  EXPECT_NE(doc.find("\"pitch\": 60.0"), std::string::npos) << doc;
  EXPECT_LT(doc.find("\"pitch\": 60.0"), doc.find("\"pitch\": 64.0"));
  EXPECT_NE(doc.find("\"articulation\": \"staccato\""), std::string::npos) << doc;
  // duration holds the sounding 1/16, while notated_duration keeps the written 1/8.
  EXPECT_EQ(r.track(0).notes[0].duration, R(1, 16));
  EXPECT_EQ(r.track(0).notes[0].notated_duration, R(1, 8));
  // In track 0 the high bits are zero, so the id is the note's index: the second note is 1.
  EXPECT_EQ(r.track(0).notes[1].id, 1u);
}

TEST(ExecComposition, LongTrackOfTwoVoicesSortsAcrossStorageChunks) {
  // 6,000 notes, more than one chunk of pending notes. The second voice's
  // notes are made after all of the first's, so the track needs sorting;
  // each of them is tied together from two halves.
  Piece r(lead("voice { repeat 3000 { play E4 duration 1/8 } }\n"
               "voice { repeat 3000 { play C4 duration 1/16 tie\nplay C4 duration 1/16 } }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  EXPECT_TRUE(r.diagnostics().empty()) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  // Each pair of tied sixteenths in voice 2 becomes one eighth, so 3,000 eighths remain from each
  // voice.
  ASSERT_EQ(n.size(), 6000u);
  for (size_t i = 0; i < n.size(); ++i) {
    // At each eighth C4 (60, voice 2) sorts before E4 (64, voice 1), so even indices hold the low
    // voice. i / 2 counts eighths, and each eighth lasts 0.25 s at 120 bpm.
    const bool low = i % 2 == 0;
    ASSERT_EQ(n[i].start, R(static_cast<int64_t>(i / 2), 8)) << i;
    ASSERT_EQ(n[i].duration, R(1, 8)) << i;
    ASSERT_EQ(n[i].pitch, low ? 60.0 : 64.0) << i;
    ASSERT_EQ(n[i].voice, low ? 2u : 1u) << i;
    // ids follow the sorted order, not the order in which the notes were made.
    ASSERT_EQ(n[i].id, i);
    ASSERT_DOUBLE_EQ(n[i].start_sec, static_cast<double>(i / 2) * 0.25) << i;
  }
}

TEST(ExecComposition, AnOverflowingNoteEndStopsTheAssemblyAfterItsTrackRouting) {
  // The staccato halves a length whose denominator is 2^62 + 1: the exact
  // sounding length no longer fits. It shows when the program is assembled,
  // after the routing of its own track and before that of the next, while
  // the next track's body has run and warned already.
  const std::string body =
      "instrument a: synth { send hal\nplay C4 duration 1/4611686018427387905 staccato }\n"
      "instrument b: synth { send nowhere\nplay C2 }";
  // Bus 'hall' exists, so only 'hal' in track a is unknown. 'nowhere' in track b is never reported
  // because assembly stops before b's routing.
  Piece r(comp("bus hall { }\n" + body));
  EXPECT_FALSE(r.program);
  // b's range warning comes first since both bodies run before assembly. a's unknown bus follows
  // from its routing, and the overflow comes last.
  EXPECT_EQ(r.codes(),
            (std::vector<std::string>{
                "M4001 C2 is outside the range of synth (C3–C5); it is rendered anyway",
                "S2001 unknown bus 'hal'",
                "Q6005 musical time overflowed the exact 64-bit rational range"}));
  // The overflow is reported on the whole play statement that produced the note.
  const std::string& text = *r.set->files.front().source;
  const auto& span = r.diagnostics().back().span;
  EXPECT_EQ(text.substr(span.start, span.end - span.start),
            "play C4 duration 1/4611686018427387905 staccato");
}

TEST(ExecComposition, ChordNotesEachCarryTheStatementsBend) {
  Piece r(lead("play [E4, C4] bend { 0ms: 0st, 100ms: 1st }\nplay G4\nplay A4 bend { 0ms: -2st }"));
  ASSERT_TRUE(r.program) << ::testing::PrintToString(r.codes());
  const auto& n = r.track(0).notes;
  ASSERT_EQ(n.size(), 4u);
  // BendCurve points are (seconds, semitones), so 100ms becomes 0.1 and 1st becomes 1.0.
  const tonvel_ir::music::BendCurve rise{{0.0, 0.0}, {0.1, 1.0}};
  EXPECT_EQ(n[0].bend, rise);
  EXPECT_EQ(n[1].bend, rise);
  // G4 writes no bend, and the chord's bend does not carry over to it.
  EXPECT_TRUE(n[2].bend.empty());
  EXPECT_EQ(n[3].bend, (tonvel_ir::music::BendCurve{{0.0, -2.0}}));
  const std::string doc = tonvel_ir::music::program_json(*r.program);
  // The program document writes bend values under "semitones".
  EXPECT_NE(doc.find("\"semitones\": -2.0"), std::string::npos) << doc;
}

}  // namespace
}  // namespace tonvel_semantics::testing

namespace tonvel_semantics::testing {
namespace {

// pitch_before orders numbers ascending and ranks NaN after every number but not before another
// NaN, which gives the strict weak ordering std::stable_sort needs.
TEST(ExecComposition, PitchOrderPutsNaNLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(exec::pitch_before(60, 61));
  EXPECT_FALSE(exec::pitch_before(61, 60));
  EXPECT_TRUE(exec::pitch_before(60, nan));
  EXPECT_FALSE(exec::pitch_before(nan, 60));
  EXPECT_FALSE(exec::pitch_before(nan, nan));
  std::vector<double> xs{nan, 64, nan, 60, 62, nan, 61};
  std::stable_sort(xs.begin(), xs.end(), exec::pitch_before);
  // After the sort the four numbers lead in ascending order and the three NaNs fill the tail.
  EXPECT_EQ((std::vector<double>{xs[0], xs[1], xs[2], xs[3]}), (std::vector<double>{60, 61, 62, 64}));
  EXPECT_TRUE(std::isnan(xs[4]) && std::isnan(xs[5]) && std::isnan(xs[6]));
}

}  // namespace
}  // namespace tonvel_semantics::testing

/*
 * Tests Program::empty and Program::refresh_stats. refresh_stats derives the musical end, the end
 * in seconds and the counts in stats from tracks, clips and automation. The file also tests that
 * BendCurve and InstrumentSpec copy deeply. Notes are built by note() with only their times set,
 * and track_with wraps them in a track. Polyphony is checked against reference_polyphony, both on
 * hand cases and on NaN, infinity, signed zero and reversed notes spread over two tracks.
 */
#include "tonvel_ir/music/program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tonvel_ir::music {
namespace {

using time::Rational;

// Sets only the musical and seconds times; every other NoteEvent field keeps its default.
NoteEvent note(Rational start, Rational duration, double start_sec, double end_sec) {
  NoteEvent n;
  n.start = start;
  n.duration = duration;
  n.start_sec = start_sec;
  n.end_sec = end_sec;
  return n;
}

Track track_with(std::vector<NoteEvent> notes) {
  Track t;
  t.notes = std::move(notes);
  return t;
}

TEST(Program, EmptyProgramStats) {
  Program p = Program::empty("x");
  EXPECT_EQ(p.title, "x");
  ASSERT_EQ(p.tempo_map.points.size(), 1u);
  EXPECT_TRUE(p.tempo_map.validate());
  EXPECT_EQ(p.signatures.at(0).bar_length(), (Rational{1, 1}));
  // A fresh program starts with a master peak limit of -1.0 dB, which rich_program clears to show
  // the null form.
  EXPECT_EQ(p.master.peak_limit_db, -1.0);
  p.refresh_stats();
  // With no tracks there is nothing to extend the end, so both ends stay zero and stats equal a
  // default ProgramStats.
  EXPECT_EQ(p.end, (Rational{0, 1}));
  EXPECT_EQ(p.end_sec, 0.0);
  EXPECT_EQ(p.stats, ProgramStats{});
}

TEST(Program, MusicalEndIsExactAndReduced) {
  Program p = Program::empty("x");
  p.tracks.push_back(track_with({note({1, 4}, {1, 8}, 0.5, 0.75)}));
  p.refresh_stats();
  // Start 1/4 plus duration 1/8 is 3/8, stored reduced.
  EXPECT_EQ(p.end, (Rational{3, 8}));
  EXPECT_EQ(p.end_sec, 0.75);
  EXPECT_EQ(p.stats.duration_sec, 0.75);
  EXPECT_EQ(p.stats.notes, 1u);
  EXPECT_EQ(p.stats.tracks, 1u);
  EXPECT_EQ(p.stats.max_polyphony, 1u);
}

TEST(Program, PolyphonyOverAllTracks) {
  Program p = Program::empty("x");
  p.tracks.push_back(track_with({note({0, 1}, {1, 2}, 0.0, 1.0)}));
  p.tracks.push_back(track_with({note({0, 1}, {1, 2}, 0.0, 1.0)}));
  p.refresh_stats();
  EXPECT_EQ(p.stats.max_polyphony, 2u);

  // A note ending exactly when another starts does not overlap it.
  Program q = Program::empty("x");
  // The first note sounds 1.0 to 2.0 and the second 0.0 to 1.0. The end at 1.0 is counted before
  // the start at 1.0, so the count never exceeds 1.
  q.tracks.push_back(track_with({note({1, 2}, {1, 2}, 1.0, 2.0)}));
  q.tracks.push_back(track_with({note({0, 1}, {1, 2}, 0.0, 1.0)}));
  q.refresh_stats();
  EXPECT_EQ(q.stats.max_polyphony, 1u);
}

TEST(Program, NanTimesSortLastAndAreIgnoredByTheSecondsEnd) {
  const double nan = std::nan("");
  Program p = Program::empty("x");
  std::vector<NoteEvent> notes;
  // Many NaN events mixed in: a comparator that treats NaN as equal to
  // everything is no strict weak ordering and std::sort may misbehave.
  for (int i = 0; i < 200; ++i) {
    // start_sec is NaN whenever i is a multiple of 3, and end_sec is NaN whenever i is a multiple
    // of 5.
    notes.push_back(note({i, 4}, {1, 4}, i % 3 == 0 ? nan : i * 0.5, i % 5 == 0 ? nan : i * 0.5 + 0.5));
  }
  p.tracks.push_back(track_with(notes));
  p.refresh_stats();
  // The last note starts at 199/4 and lasts 1/4, ending exactly at 200/4 = 50.
  EXPECT_EQ(p.end, (Rational{50, 1}));
  // Note 199 has a finite end (199 % 5 = 4), so end_sec is 199 × 0.5 + 0.5 = 100 and the NaN ends
  // are skipped.
  EXPECT_EQ(p.end_sec, 199 * 0.5 + 0.5);

  // Events at 0 (+1), 0.5 (+1), 1 (-1), 1.5 (-1), 2 (-1), then the NaN ones
  // last (-1 before +1): the sum peaks at 2.
  Program small = Program::empty("x");
  small.tracks.push_back(track_with({note({0, 1}, {1, 2}, 0.0, 1.0), note({0, 1}, {1, 2}, nan, nan),
                                     note({1, 4}, {3, 4}, 0.5, 2.0), note({1, 4}, {1, 2}, nan, 1.5)}));
  small.refresh_stats();
  EXPECT_EQ(small.stats.max_polyphony, 2u);

  Program only_nan = Program::empty("x");
  only_nan.tracks.push_back(track_with({note({0, 1}, {1, 4}, nan, nan)}));
  only_nan.refresh_stats();
  // With no finite end the seconds end stays at 0.
  EXPECT_EQ(only_nan.end_sec, 0.0);
  // (+1 at NaN, -1 at NaN): NaN ties order -1 first, so the sum never rises.
  EXPECT_EQ(only_nan.stats.max_polyphony, 0u);
}

// The most notes sounding at once, counted the plain way: every start (+1)
// and end (-1) as one event, sorted by time with NaN last and an end before
// a start at the same time, then summed.
std::int64_t reference_polyphony(const std::vector<std::pair<double, double>>& notes) {
  struct Event {
    double time;
    int step;
  };
  std::vector<Event> events;
  for (const auto& [start, end] : notes) {
    events.push_back({start, +1});
    events.push_back({end, -1});
  }
  // Orders first by whether the time is NaN, then by time, then by step, so -1 precedes +1 at
  // equal times. NaN events tie on time among themselves and are ordered by step alone, which
  // keeps this a strict weak ordering.
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    const bool a_nan = std::isnan(a.time), b_nan = std::isnan(b.time);
    if (a_nan != b_nan) return b_nan;
    if (!a_nan && a.time != b.time) return a.time < b.time;
    return a.step < b.step;
  });
  std::int64_t sounding = 0, most = 0;
  // most starts at zero, so ends that come before their starts never push the result below zero.
  for (const Event& e : events) most = std::max(most, sounding += e.step);
  return most;
}

TEST(Program, PolyphonyMatchesTheEventCount) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // (start_sec, end_sec) of the notes of each case, spread over two tracks.
  const std::vector<std::vector<std::pair<double, double>>> cases = {
      {{0.0, 1.0}, {0.5, 1.5}, {1.0, 2.0}, {1.0, 1.0}},
      {{0.0, 0.0}, {0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}},
      {{2.0, 1.0}, {0.0, 3.0}, {1.0, 1.0}},
      {{nan, 1.0}, {0.0, nan}, {nan, nan}, {0.5, 2.0}, {1.0, inf}, {-inf, 0.5}},
      {{nan, nan}, {nan, nan}},
      {{3.0, 4.0}, {0.0, 1.0}, {0.0, 5.0}, {2.0, 3.0}, {2.5, 3.0}, {3.0, 3.5}},
  };
  // Case 1 mixes -0.0 and 0.0, which compare equal and so tie. Case 2 has a note ending before it
  // starts. Case 3 uses NaN and both infinities. Case 4 is all NaN, where the result is 0.
  for (size_t c = 0; c < cases.size(); ++c) {
    Program p = Program::empty("x");
    p.tracks.resize(2);
    for (size_t i = 0; i < cases[c].size(); ++i) {
      const auto [start, end] = cases[c][i];
      // Alternating tracks shows polyphony is counted across tracks. All musical times are equal,
      // so only the seconds matter.
      p.tracks[i % 2].notes.push_back(note({0, 1}, {1, 4}, start, end));
    }
    p.refresh_stats();
    EXPECT_EQ(p.stats.max_polyphony, static_cast<std::uint32_t>(reference_polyphony(cases[c])))
        << "case " << c;
  }
}

TEST(Program, OverflowingNoteEndLeavesMusicalEndToClips) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  Program p = Program::empty("x");
  // Adding start and duration overflows 64 bits for both notes. The musical end therefore comes
  // from the clip at 2, while end_sec still takes the notes' 9.0.
  Track t = track_with({note({kMax, 1}, {kMax, 1}, 0.0, 9.0), note({1, kMax}, {1, kMax - 1}, 0.0, 3.0)});
  AudioClip clip;
  clip.start = Rational{2, 1};
  clip.start_sec = 4.0;
  t.clips.push_back(clip);
  p.tracks.push_back(t);
  p.refresh_stats();
  EXPECT_EQ(p.end, (Rational{2, 1}));
  EXPECT_EQ(p.end_sec, 9.0);
}

TEST(Program, ClipsMoveTheSecondsEndOnlyWithALength) {
  Program p = Program::empty("x");
  Track t;
  t.kind = TrackKind::Audio;
  AudioClip clip;
  clip.start = Rational{2, 1};
  clip.start_sec = 4.0;
  t.clips.push_back(clip);
  p.tracks.push_back(t);
  p.refresh_stats();
  // A clip moves the musical end to its start even without a length, but it moves the seconds end
  // only when length_sec is set.
  EXPECT_EQ(p.end, (Rational{2, 1}));
  EXPECT_EQ(p.end_sec, 0.0);

  p.tracks[0].clips[0].length_sec = 1.5;
  p.refresh_stats();
  // 4.0 start plus 1.5 length gives 5.5.
  EXPECT_EQ(p.end_sec, 5.5);
}

TEST(Program, AutomationPointsCountEveryStrip) {
  Program p = Program::empty("x");
  AutomationLane lane;
  lane.points.resize(3);
  p.master.automation.push_back(lane);
  p.refresh_stats();
  EXPECT_EQ(p.stats.automation_points, 3u);

  Bus bus;
  bus.automation.push_back(lane);
  p.buses.push_back(bus);
  Track t;
  t.automation = {lane, lane};
  p.tracks.push_back(t);
  p.refresh_stats();
  // Master 3 + bus 3 + two track lanes of 3 each = 12.
  EXPECT_EQ(p.stats.automation_points, 12u);
}

TEST(BendCurve, CopiesAreDeepAndNoPointsIsEmpty) {
  EXPECT_TRUE(BendCurve(std::vector<BendPoint>{}).empty());
  // A curve built from an empty vector equals a default-constructed one.
  EXPECT_EQ(BendCurve(std::vector<BendPoint>{}), BendCurve{});
  NoteEvent a;
  a.bend = {{0.0, 0.0}, {0.25, 2.0}};
  NoteEvent b = a;
  EXPECT_EQ(a, b);
  // Reassigning b's curve must leave a's two points untouched, which shows the copy does not share
  // storage.
  b.bend = {{0.0, 0.0}};
  ASSERT_EQ(a.bend.size(), 2u);
  EXPECT_EQ(a.bend[1], (BendPoint{0.25, 2.0}));
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(b.bend.size(), 2u);
  a.bend = BendCurve{};
  EXPECT_TRUE(a.bend.empty());
  EXPECT_EQ(a.bend.begin(), a.bend.end());
  EXPECT_EQ(b.bend.size(), 2u);
}

// A composition may hold a million notes: the record must stay compact.
static_assert(sizeof(NoteEvent) <= 128);

TEST(InstrumentSpec, CopiesAreDeep) {
  InstrumentSpec a;
  a.name = "pad";
  a.model = "patch";
  a.params["cutoff"] = 800.0;
  a.patch = patch::PatchSpec{{patch::PatchNode{"osc", "sine", {}, registry::Rate::Audio, {}}}, 0, {}};
  // Changing the copy's patch nodes and params below must leave a unchanged.
  InstrumentSpec b = a;
  b.patch->nodes[0].name = "changed";
  b.patch->nodes.push_back(b.patch->nodes[0]);
  b.params["cutoff"] = 100.0;
  EXPECT_EQ(a.patch->nodes.size(), 1u);
  EXPECT_EQ(a.patch->nodes[0].name, "osc");
  EXPECT_EQ(std::get<NumberValue>(a.params["cutoff"]), 800.0);
}

}  // namespace
}  // namespace tonvel_ir::music

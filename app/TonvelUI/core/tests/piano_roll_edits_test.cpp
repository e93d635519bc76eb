#include "tonvel_ui/core/studio/piano_roll_edits.hpp"

#include <gtest/gtest.h>

#include "studio_fixtures.hpp"
#include "tonvel_ui/core/studio/note_transforms.hpp"

namespace tonvel_ui::core {
namespace {

namespace fx = studio_fixtures;
using tonvel_bridge::Ratio;
using tonvel_ir::overrides::RationalValue;

// At 120 bpm in 4/4 a quarter beat is 0.125 s and 1/16 of a whole note.
tonvel_bridge::TimelineNote placed(std::int64_t index, Ratio start, double pitch) {
  auto n = fx::note(index, start.value() * 2, start.value() * 2 + 0.25, pitch);
  n.start = start;
  return n;
}

TEST(PianoRollEdits, AReleaseUnderTwoPointsWithoutPitchIsAClick) {
  EXPECT_TRUE(is_click({DragKind::move, 0, 0.019, 0, 0}, 100));
  EXPECT_FALSE(is_click({DragKind::move, 0, 0.02, 0, 0}, 100));
  EXPECT_FALSE(is_click({DragKind::move, 0, -0.02, 0, 0}, 100));
  EXPECT_FALSE(is_click({DragKind::move, 0, 0, 1, 0}, 100));
}

TEST(PianoRollEdits, MoveSnapsTheAnchorAndKeepsTheOthersDistance) {
  const auto bars = fx::regular_bars(4);
  const MusicalGrid grid(bars);
  const auto anchor = placed(0, {1, 4}, 60);  // 0.5 s
  struct Case {
    double delta;
    SnapMode snap;
    Ratio offset;
  };
  const Case cases[] = {
      {0.26, SnapMode::quarter, {1, 8}},   // 0.76 → the line at 0.75
      {0.26, SnapMode::beat, {1, 4}},      // 0.76 → the beat at 1.0
      {0.30, SnapMode::bar, {-1, 4}},      // 0.8 → the bar at 0
      {-9, SnapMode::quarter, {-1, 4}},    // before the start: the first line
      {-9, SnapMode::off, {-1, 4}},        // free, never before 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(move_offset(anchor, c.delta, grid, c.snap), c.offset) << c.delta << " " << raw_value(c.snap);
  // The others keep their distance; one that would start before 0 stays.
  NoteOverride base;
  base.track = "lead";
  const NoteOverride later = moved(placed(1, {1, 2}, 126), base, {-1, 4}, 3);
  EXPECT_EQ(later.start, (RationalValue{1, 4}));
  EXPECT_EQ(later.pitch, 127);
  const NoteOverride early = moved(placed(2, {1, 8}, 60), base, {-1, 4}, 3);
  EXPECT_EQ(early, base);
}

TEST(PianoRollEdits, ResizeAndQuantise) {
  const auto bars = fx::regular_bars(4);
  const MusicalGrid grid(bars);
  const auto note = placed(0, {1, 4}, 60);  // 0.5 … 0.75 s
  EXPECT_EQ(resized_length(note, 0.26, grid, SnapMode::quarter), (Ratio{1, 4}));
  // Pulled onto its own start: no length.
  EXPECT_FALSE(resized_length(note, -0.24, grid, SnapMode::quarter));
  EXPECT_FALSE(resized_length(note, 0.26, MusicalGrid{}, SnapMode::quarter));

  NoteOverride base;
  auto off_grid = placed(1, {1, 4}, 60);
  off_grid.start_sec = 0.52;
  off_grid.start = {13, 50};
  EXPECT_EQ(quantised(off_grid, base, grid, SnapMode::quarter)->start, (RationalValue{1, 4}));
  // On its line: nothing, unless the base holds a change.
  EXPECT_FALSE(quantised(note, base, grid, SnapMode::quarter));
  base.velocity = 0.5f;
  EXPECT_EQ(quantised(note, base, grid, SnapMode::quarter), base);
  EXPECT_EQ(transposed(note, {}, -12).pitch, 48);
  EXPECT_EQ(transposed(placed(0, {0, 1}, 1), {}, -12).pitch, 0);
  // An edit not yet compiled counts: two quick presses make two semitones.
  EXPECT_EQ(transposed(note, transposed(note, {}, 1), 1).pitch, 62);
}

TEST(PianoRollEdits, DoubleClickAddsOnTheGridLineAtOrBeforeTheClick) {
  auto track = fx::track(1, "lead", {placed(0, {1, 1}, 60)});  // 2 s … 2.25 s
  const std::vector<tonvel_bridge::TimelineBar> bars = fx::regular_bars(4);
  const MusicalGrid grid(bars);
  // 1000 points per second from 0, rows of 10, high 72.
  const RollFrame frame{TimeAxis{1000, 0}, 72, 10};
  struct Case {
    double seconds;
    SnapMode snap;
    RationalValue start, duration;
  };
  const Case cases[] = {
      {0.52, SnapMode::quarter, {1, 4}, {1, 16}},    // just after a line: that line
      {0.61, SnapMode::quarter, {5, 16}, {1, 16}},   // 0.015 before the next: the next
      {0.595, SnapMode::quarter, {1, 4}, {1, 16}},   // 0.03 before: the previous
      {0.52, SnapMode::off, {499, 1920}, {1, 4}},    // free (on 960 ticks a beat), one beat long
      {0.52, SnapMode::triplet, {1, 4}, {1, 12}},
  };
  for (const Case& c : cases) {
    const auto added = added_note(track, grid, c.snap, frame, {c.seconds * 1000, 35});
    ASSERT_TRUE(added) << c.seconds;
    EXPECT_EQ(added->start, c.start) << c.seconds << " " << raw_value(c.snap);
    EXPECT_EQ(added->duration, c.duration) << c.seconds << " " << raw_value(c.snap);
    EXPECT_EQ(added->pitch, 69);
    EXPECT_FLOAT_EQ(added->velocity, 0.8f);
    EXPECT_EQ(added->track, "lead");
  }
  // On a note, or without bars: nothing.
  EXPECT_FALSE(added_note(track, grid, SnapMode::quarter, frame, {2100, 125}));
  EXPECT_FALSE(added_note(track, MusicalGrid{}, SnapMode::quarter, frame, {500, 35}));
  // Rows past the top and bottom of MIDI clamp.
  EXPECT_EQ(added_note(track, grid, SnapMode::beat, RollFrame{TimeAxis{1000, 0}, 127, 10}, {500, -15})->pitch, 127);
}

TEST(PianoRollEdits, VelocityLaneAndAuditionRules) {
  EXPECT_DOUBLE_EQ(lane_velocity(14, 56), 0.75);
  EXPECT_DOUBLE_EQ(lane_velocity(56, 56), 0.01);
  EXPECT_DOUBLE_EQ(lane_velocity(-20, 56), 1);
  EXPECT_FLOAT_EQ(stored_velocity(0.754), 0.75f);
  EXPECT_FLOAT_EQ(stored_velocity(0.755), 0.76f);
  const std::vector<tonvel_bridge::TimelineNote> notes{fx::note(0, 1, 2, 60), fx::note(1, 1, 2, 64),
                                                       fx::note(2, 1.1, 2, 60)};
  const TimeAxis axis{100, 0};
  EXPECT_EQ(velocity_target(notes, axis, 103), 0u);  // the first on a tie
  EXPECT_EQ(velocity_target(notes, axis, 107), 2u);
  EXPECT_FALSE(velocity_target(notes, axis, 92));     // 8 points away
  EXPECT_FALSE(velocity_target({}, axis, 100));
  EXPECT_EQ(audition_pitch(72, 10, 35), 69);
  EXPECT_EQ(audition_pitch(72, 10, 800), -8);  // not clamped
}

// Each transform changes its own field of the edit a note carries and keeps
// the rest: a resize after a velocity change must not undo the velocity.
TEST(PianoRollEdits, TransformsKeepWhatTheBaseCarries) {
  const auto note = placed(3, {1, 4}, 60);
  NoteOverride base;
  base.velocity = 0.3f;
  base.duration = RationalValue{1, 16};
  base.pitch = 64;

  const auto resized = resize_note({1, 2})(note, base);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->duration, (RationalValue{1, 2}));
  EXPECT_EQ(resized->velocity, 0.3f);
  EXPECT_EQ(resized->pitch, 64);

  const auto louder = change_velocity(0.9f)(note, base);
  ASSERT_TRUE(louder);
  EXPECT_EQ(louder->velocity, 0.9f);
  EXPECT_EQ(louder->duration, (RationalValue{1, 16}));

  const auto gone = delete_notes()(note, base);
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->deleted);
  EXPECT_EQ(gone->velocity, 0.3f);

  // Without a base the edit starts empty.
  const auto fresh = change_velocity(0.5f)(note, std::nullopt);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->velocity, 0.5f);
  EXPECT_FALSE(fresh->duration);
  EXPECT_FALSE(fresh->deleted);

  // The others answer what their single-note rules answer.
  EXPECT_EQ(transpose_notes(2)(note, base), transposed(note, base, 2));
  EXPECT_EQ(move_notes({1, 8}, -1)(note, base), moved(note, base, {1, 8}, -1));
  const auto bars = fx::regular_bars(2);
  EXPECT_EQ(quantise_notes(bars, SnapMode::beat)(note, base), quantised(note, base, MusicalGrid(bars), SnapMode::beat));
}

}  // namespace
}  // namespace tonvel_ui::core

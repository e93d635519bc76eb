#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"
#include "picture_geometry.hpp"
#include "studio_fixtures.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/studio/piano_roll_layout.hpp"
#include "tonvel_ui/core/studio/piano_roll_picture.hpp"
#include "tonvel_ui/core/studio/piano_roll_texts.hpp"

namespace tonvel_ui::core {
namespace {

namespace fx = studio_fixtures;
using namespace picture_geometry;
using td::test_support::ops_of;

TEST(PianoRollRange, MarginsMinimumSpanAndMidiBounds) {
  struct Case {
    double lowest, highest;
    PitchRange want;
  };
  const Case cases[] = {
      {60, 64, {53, 77}},    // two-octave minimum
      {40, 90, {33, 97}},    // seven semitones each side
      {60, 72, {53, 79}},    // a track without notes
      {2, 20, {0, 27}},      // not below 0
      {100, 125, {93, 127}}, // not above 127
      {59.5, 64.2, {52, 76}},// microtonal pitches widen outwards
      {140, 150, {103, 127}},// above MIDI: the top rows, never an empty range
  };
  for (const Case& c : cases) {
    const PitchRange r = pitch_range(c.lowest, c.highest);
    EXPECT_EQ(r, c.want) << c.lowest << "–" << c.highest;
    EXPECT_GE(r.rows(), 25);
  }
}

TEST(PianoRollRange, RowHeightFillsTheGridWithinItsBounds) {
  struct Case {
    double area;
    int rows;
    double grid, row;
  };
  const Case cases[] = {
      {600, 25, 544, 17.6},   // rows end above the lane
      {400, 128, 344, 4},     // lowest rows cut off
      {100, 25, 60, 4},       // a small area still gets a 60-point grid
      {356, 25, 300, 12},
      {400, 0, 344, 17.6},    // never divides by fewer than one row
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(grid_height(c.area), c.grid) << c.area;
    EXPECT_DOUBLE_EQ(row_height(grid_height(c.area), c.rows), c.row) << c.area << " " << c.rows;
  }
}

TEST(PianoRollRange, ShownTrackIsTheSelectedElseTheFirst) {
  const tonvel_bridge::Timeline piece = fx::piece(2, {fx::track(4, "Bass"), fx::track(9, "Lead")});
  EXPECT_EQ(shown_track(nullptr, 9), nullptr);
  const tonvel_bridge::Timeline empty = fx::piece(2);
  EXPECT_EQ(shown_track(&empty, std::nullopt), nullptr);
  EXPECT_EQ(shown_track(&piece, 9)->name, "Lead");
  EXPECT_EQ(shown_track(&piece, 5)->name, "Bass");
  EXPECT_EQ(shown_track(&piece, std::nullopt)->name, "Bass");
}

TEST(PianoRollGeometry, NoteRectanglesAndDragPreviews) {
  const RollFrame frame{TimeAxis{90, 0}, 77, 10};
  const NoteSelection none;
  // A very short note keeps 3 points; the top pitch sits half a point down.
  const td::RectF tiny = note_rect(fx::note(0, 1, 1.001, 77), frame, none, std::nullopt);
  EXPECT_DOUBLE_EQ(tiny.x, 90);
  EXPECT_DOUBLE_EQ(tiny.w, 3);
  EXPECT_DOUBLE_EQ(tiny.y, 0.5);
  EXPECT_DOUBLE_EQ(tiny.h, 9);
  // A fractional pitch falls between rows; a long note is a point short.
  const td::RectF quarter = note_rect(fx::note(0, 0, 1, 75.5), frame, none, std::nullopt);
  EXPECT_DOUBLE_EQ(quarter.y, 15.5);
  EXPECT_DOUBLE_EQ(quarter.w, 89);

  const NoteSelection sel{3};
  const auto a = fx::note(3, 1, 2, 60);
  const auto b = fx::note(4, 1, 2, 60);
  // A move shifts the selection and the anchor, nothing else.
  const DragState move{DragKind::move, 4, 0.5, 2, 0};
  EXPECT_DOUBLE_EQ(note_rect(a, frame, sel, move).x, 135);
  EXPECT_DOUBLE_EQ(note_rect(b, frame, sel, move).y, 150.5);
  EXPECT_DOUBLE_EQ(note_rect(fx::note(5, 1, 2, 60), frame, sel, move).x, 90);
  // A resize stretches the anchor only, and never below 0.02 s.
  const DragState shrink{DragKind::resize, 3, -5, 0, 0};
  EXPECT_DOUBLE_EQ(note_rect(a, frame, NoteSelection{3, 4}, shrink).w, 3);
  const DragState grow{DragKind::resize, 3, 1, 0, 0};
  EXPECT_DOUBLE_EQ(note_rect(a, frame, sel, grow).w, 179);
  EXPECT_DOUBLE_EQ(note_rect(b, frame, NoteSelection{3, 4}, grow).w, 89);
  // A velocity drag moves nothing.
  const DragState velocity{DragKind::velocity, 3, 0, 0, 0.2};
  EXPECT_EQ(note_rect(a, frame, sel, velocity), note_rect(a, frame, sel, std::nullopt));
}

TEST(PianoRollGeometry, HitTestWidensNotesAndFindsResizeEdges) {
  // At 100 points per second: a note 41 points drawn (40 + the gap) and
  // one 10 points drawn; rows of 10 with high 70.
  const RollFrame frame{TimeAxis{100, 0}, 70, 10};
  const std::vector<tonvel_bridge::TimelineNote> notes{fx::note(0, 1, 1.41, 60), fx::note(1, 3, 3.1, 60),
                                                       fx::note(2, 5, 5.5, 60), fx::note(3, 5.2, 5.6, 60)};
  // Note 0 is x 100…140, y 100.5…109.5.
  struct Case {
    td::PointF at;
    std::optional<std::size_t> hit;
    bool resize;
  };
  const Case cases[] = {
      {{110, 105}, 0, false},   // 30 points left of the right end: a move
      {{137, 105}, 0, true},    // 3 points left: a resize
      {{305, 105}, 1, false},   // a note 9 points drawn: always a move
      {{308.5, 105}, 1, false},
      {{120, 100}, 0, false},   // 0.5 above
      {{120, 99}, std::nullopt, false},  // 1.5 above
      {{141.5, 105}, 0, true},  // 1.5 right of the right edge
      {{142.5, 105}, std::nullopt, false},
      {{98.5, 105}, 0, false},  // the left slop
      {{530, 105}, 3, false},   // overlapping notes: the later one
  };
  for (const Case& c : cases) {
    const auto hit = hit_note(notes, frame, {}, std::nullopt, c.at);
    ASSERT_EQ(hit.has_value(), c.hit.has_value()) << c.at.x << "," << c.at.y;
    if (!hit) continue;
    EXPECT_EQ(hit->position, *c.hit) << c.at.x << "," << c.at.y;
    EXPECT_EQ(hit->resize, c.resize) << c.at.x << "," << c.at.y;
  }
}

TEST(PianoRollPicture, KeyboardBarsAndOctaveLabels) {
  const td::DisplayList roomy = keyboard_display({55, 79}, 8, 188);
  const auto bars = ops_of<td::RectsOp>(roomy);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].rects.size() + bars[1].rects.size(), 25u);
  EXPECT_EQ(bars[0].color, (td::Rgba{237, 237, 237, 1}));
  EXPECT_EQ(bars[1].color, (td::Rgba{41, 41, 41, 1}));
  // Keys are listed from the lowest; the top key (79, G) fills the first
  // row with a half-point gap.
  EXPECT_EQ(bars[0].rects.back(), (td::RectF{0, 0, 188, 7.5}));
  const auto labels = ops_of<td::AnchoredTextOp>(roomy);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "C4");
  EXPECT_EQ(labels[0].anchor, td::TextAnchor::trailingMid);
  EXPECT_EQ(labels[1].text, "C5");
  EXPECT_EQ(labels[1].at, (td::PointF{184, 8 * 7 + 4}));
  EXPECT_EQ(octave_label(0), "C-1");
  EXPECT_TRUE(ops_of<td::AnchoredTextOp>(keyboard_display({55, 79}, 6.9, 188)).empty());
}

// A roll at 100 points per second in the middle of a move drag: two
// selected notes carried up two semitones and a quarter second on, an added
// note left where it is.
TEST(PianoRollPicture, RollInTheMiddleOfADragAsGeometry) {
  tonvel_bridge::TimelineTrack track =
      fx::track(1, "Lead", {fx::note(0, 0, 0.5, 60), fx::note(1, 0.5, 1.0, 62), fx::note(2, 1.0, 2.0, 64, true)});
  const std::vector<tonvel_bridge::TimelineBar> bars = fx::regular_bars(3);
  const NoteSelection selection{0, 1};
  const RollInput in{track, bars, RollFrame{TimeAxis{100, 0}, 77, 4}, 53, selection,
                     DragState{DragKind::move, 0, 0.25, 2, 0}, td::hex(0x336699), 400, 100};
  const td::DisplayList list = roll_display(in);

  std::vector<double> black_rows;
  for (const int p : {54, 56, 58, 61, 63, 66, 68, 70, 73, 75}) black_rows.insert(black_rows.end(), {0, 4.0 * (77 - p), 400, 4});
  std::vector<double> beats;
  for (const double x : {50, 100, 150, 250, 300, 350, 450, 500, 550}) beats.insert(beats.end(), {x - 0.5, 0, 1, 100});
  // The third bar starts at the right edge (4 s) and still draws.
  const std::vector<double> bar_lines{-0.5, 0, 1, 100, 199.5, 0, 1, 100, 399.5, 0, 1, 100};
  const std::vector<double> moved{25, 60.5, 49, 3, 75, 52.5, 49, 3};
  const std::vector<double> added{100, 52.5, 99, 3};
  const auto geo = geometry(list);
  ASSERT_EQ(geo.size(), 7u);
  expect_geometry({geo[0], geo[1], geo[2], geo[3], geo[5]},
                  {{"rects", black_rows, {}}, {"rects", beats, {}}, {"rects", bar_lines, {}}, {"rects", moved, {}},
                   {"rects", added, {}}},
                  "roll");
  const auto outlines = ops_of<td::PathStrokeOp>(list);
  ASSERT_EQ(outlines.size(), 2u);
  expect_rects(subpath_bounds(outlines[0].path), {{25, 60.5, 49, 3}, {75, 52.5, 49, 3}}, "selected outline");
  EXPECT_DOUBLE_EQ(outlines[0].style.width, 1.5);
  EXPECT_EQ(outlines[0].color, td::color(td::ColorToken::text, td::Appearance::light));
  EXPECT_DOUBLE_EQ(outlines[1].style.width, 0.5);
  const auto fills = ops_of<td::RectsOp>(list);
  EXPECT_EQ(fills[3].color, td::with_opacity(td::hex(0x336699), 0.8 * 0.65 + 0.35));
  EXPECT_EQ(fills[4].color.r, td::color(td::ColorToken::bloom, td::Appearance::light).r);
}

// The same drag in layers: what stays holds the rows, the lines and the
// added note; what the drag carries holds the two selected notes where they
// lay before it (a move is a shift of that picture), or a resize's one note
// stretched. A velocity drag carries nothing.
TEST(PianoRollPicture, DragLayersSplitTheNotes) {
  tonvel_bridge::TimelineTrack track =
      fx::track(1, "Lead", {fx::note(0, 0, 0.5, 60), fx::note(1, 0.5, 1.0, 62), fx::note(2, 1.0, 2.0, 64, true)});
  const std::vector<tonvel_bridge::TimelineBar> bars = fx::regular_bars(3);
  const NoteSelection selection{0, 1};
  RollInput in{track, bars, RollFrame{TimeAxis{100, 0}, 77, 4}, 53, selection,
               DragState{DragKind::move, 0, 0.25, 2, 0}, td::hex(0x336699), 400, 100};
  in.layer = RollLayer::still;
  const auto still = geometry(roll_display(in));
  ASSERT_EQ(still.size(), 5u);
  EXPECT_EQ(ops_of<td::RectsOp>(roll_display(in))[3].rects, (std::vector<td::RectF>{{100, 52.5, 99, 3}}));
  in.layer = RollLayer::carried;
  const auto carried = ops_of<td::RectsOp>(roll_display(in));
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_EQ(carried[0].rects, (std::vector<td::RectF>{{0, 68.5, 49, 3}, {50, 60.5, 49, 3}}));

  in.drag = DragState{DragKind::resize, 1, 0.25, 0, 0};
  EXPECT_EQ(ops_of<td::RectsOp>(roll_display(in))[0].rects, (std::vector<td::RectF>{{50, 60.5, 74, 3}}));
  in.layer = RollLayer::still;
  EXPECT_EQ(ops_of<td::RectsOp>(roll_display(in)).size(), 5u);

  in.drag = DragState{DragKind::velocity, 1, 0, 0, 0.3};
  in.layer = RollLayer::carried;
  EXPECT_TRUE(roll_display(in).empty());
}

// Zoomed out, notes under 4 points wide (every note at least 3) are plain
// rectangles: a fill per look, corners notched, under outlines drawn as the
// rectangles their strokes cover. Wider notes keep their rounded shapes and
// stroked outlines, listed after the narrow ones.
TEST(PianoRollPicture, NarrowNotesArePlainRectangles) {
  tonvel_bridge::TimelineTrack track = fx::track(1, "Lead",
                                                 {fx::note(0, 0, 0.25, 60), fx::note(1, 10, 12, 62),
                                                  fx::note(2, 20, 24.5, 64), fx::note(3, 30, 40, 60),
                                                  fx::note(4, 50, 50.25, 60)});
  const NoteSelection selection{1, 4};
  const td::Rgba base = td::hex(0x336699);
  const td::Rgba text = td::color(td::ColorToken::text, td::Appearance::light);
  const RollInput in{track, {}, RollFrame{TimeAxis{1, 0}, 77, 4}, 53, selection, std::nullopt, base, 400, 100};
  const td::DisplayList list = roll_display(in);

  const auto rects = ops_of<td::RectsOp>(list);
  ASSERT_EQ(rects.size(), 5u);  // black rows, narrow fills, two outline looks, the wide note
  EXPECT_DOUBLE_EQ(rects[1].radius, 0.75);
  EXPECT_EQ(rects[1].color, td::with_opacity(base, 0.8 * 0.65 + 0.35));
  expect_rects(rects[1].rects, {{0, 68.5, 3, 3}, {10, 60.5, 3, 3}, {20, 52.5, 3.5, 3}, {50, 68.5, 3, 3}},
               "narrow fills");
  EXPECT_EQ(rects[2].radius, 0);
  EXPECT_EQ(rects[2].color, base);
  expect_rects(rects[2].rects,
               {{-0.25, 68.25, 0.5, 3.5}, {2.75, 68.25, 0.5, 3.5}, {0.25, 68.25, 2.5, 0.5}, {0.25, 71.25, 2.5, 0.5},
                {19.75, 52.25, 0.5, 3.5}, {23.25, 52.25, 0.5, 3.5}, {20.25, 52.25, 3, 0.5}, {20.25, 55.25, 3, 0.5}},
               "plain outlines");
  EXPECT_EQ(rects[3].color, text);
  expect_rects(rects[3].rects,
               {{9.25, 59.75, 1.5, 4.5}, {12.25, 59.75, 1.5, 4.5}, {10.75, 59.75, 1.5, 1.5}, {10.75, 62.75, 1.5, 1.5},
                {49.25, 67.75, 1.5, 4.5}, {52.25, 67.75, 1.5, 4.5}, {50.75, 67.75, 1.5, 1.5}, {50.75, 70.75, 1.5, 1.5}},
               "selected outlines");
  EXPECT_GT(rects[4].radius, 1.5);
  expect_rects(rects[4].rects, {{30, 68.5, 9, 3}}, "wide note");
  const auto outlines = ops_of<td::PathStrokeOp>(list);
  ASSERT_EQ(outlines.size(), 1u);
  expect_rects(subpath_bounds(outlines[0].path), {{30, 68.5, 9, 3}}, "wide outline");
}

// Zoomed out, crowded notes overlap their neighbours in a row: the strokes
// of their outlines that meet on one band of rows are one rectangle, and
// the outline covers what the strokes of every note would.
TEST(PianoRollPicture, CrowdedOutlinesJoinOnTheirRows) {
  std::vector<tonvel_bridge::TimelineNote> notes;
  std::uint32_t noise = 11;
  for (int i = 0; i < 200; ++i) {
    noise = noise * 1664525u + 1013904223u;
    notes.push_back(fx::note(i, i * 0.3, i * 0.3 + 0.2, 60 + static_cast<double>((noise >> 8) % 3)));
  }
  const tonvel_bridge::TimelineTrack track = fx::track(1, "Crowd", notes);
  NoteSelection selection;
  for (int i = 0; i < 200; i += 2) selection.insert(i);
  const RollFrame frame{TimeAxis{1, 0}, 77, 4};
  const RollInput in{track, {}, frame, 53, selection, std::nullopt, td::hex(0x336699), 400, 100};
  const auto rects = ops_of<td::RectsOp>(roll_display(in));
  ASSERT_EQ(rects.size(), 4u);  // black rows, fills, selected and plain outlines
  for (const bool chosen : {true, false}) {
    const std::vector<td::RectF>& outline = rects[chosen ? 2 : 3].rects;
    const double stroke = chosen ? 1.5 : 0.5;
    std::vector<td::RectF> strokes;
    for (const auto& n : notes) {
      if (selection.contains(n.index) != chosen) continue;
      const td::RectF r = note_rect(n, frame, selection, std::nullopt);
      const double half = stroke / 2;
      strokes.insert(strokes.end(), {{r.x - half, r.y - half, stroke, r.h + stroke},
                                     {r.x + r.w - half, r.y - half, stroke, r.h + stroke},
                                     {r.x + half, r.y - half, r.w - stroke, stroke},
                                     {r.x + half, r.y + r.h - half, r.w - stroke, stroke}});
    }
    EXPECT_LT(outline.size(), strokes.size() * 3 / 4) << chosen;
    const auto covered = [](const std::vector<td::RectF>& list, double x, double y) {
      return std::any_of(list.begin(), list.end(),
                         [&](const td::RectF& r) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; });
    };
    for (int i = 0; i < 660; ++i)
      for (int j = 0; j < 80; ++j) {
        const double x = -1.03 + i * 0.1;
        const double y = 55.01 + j * 0.2;
        ASSERT_EQ(covered(outline, x, y), covered(strokes, x, y)) << chosen << " " << x << ", " << y;
      }
  }
}

// Which notes look selected does not depend on how their indices spread:
// indices far apart, or below zero, select the same notes as small ones.
TEST(PianoRollPicture, SelectionOfAnyIndices) {
  const std::int64_t spreads[][3] = {{0, 1, 2}, {-7, 4'000'000'000'000, 9}, {-3'000'000'000'000, -2, 5}};
  std::vector<std::vector<td::RectF>> looks;
  for (const auto& ids : spreads) {
    tonvel_bridge::TimelineTrack track =
        fx::track(1, "Lead", {fx::note(ids[0], 0, 0.25, 60), fx::note(ids[1], 10, 10.25, 62), fx::note(ids[2], 20, 20.25, 64)});
    const NoteSelection selection{ids[0], ids[2]};
    const RollInput in{track, {}, RollFrame{TimeAxis{1, 0}, 77, 4}, 53, selection, std::nullopt, td::hex(0x336699), 400, 100};
    const auto rects = ops_of<td::RectsOp>(roll_display(in));
    ASSERT_EQ(rects.size(), 4u);  // black rows, fills, selected and plain outlines
    EXPECT_EQ(rects[2].color, td::color(td::ColorToken::text, td::Appearance::light));
    looks.push_back(rects[2].rects);
    const auto stems =
        ops_of<td::RectsOp>(velocity_display(VelocityInput{track, TimeAxis{1, 0}, selection, std::nullopt, td::hex(0x336699), 400}));
    ASSERT_EQ(stems.size(), 2u);
    expect_rects(stems[1].rects, {{0, 56 - 41.6, 3, 41.6}, {20, 56 - 41.6, 3, 41.6}}, "selected stems");
  }
  EXPECT_EQ(looks[1], looks[0]);
  EXPECT_EQ(looks[2], looks[0]);
  EXPECT_EQ(looks[0].size(), 8u);
}

// Zoomed out, knobs at one height less than a point apart are one capsule
// from the first to the last; a knob apart from the others, or at another
// height, stays a dot.
TEST(PianoRollPicture, CrowdedKnobsJoinIntoCapsules) {
  std::vector<tonvel_bridge::TimelineNote> notes{fx::note(0, 10, 11, 60), fx::note(1, 10.5, 11, 62),
                                                 fx::note(2, 11, 12, 60), fx::note(3, 20, 21, 60),
                                                 fx::note(4, 11.5, 12, 60)};
  notes[1].velocity = 0.5;
  const tonvel_bridge::TimelineTrack track = fx::track(1, "Lead", std::move(notes));
  const NoteSelection none;
  const td::DisplayList list = velocity_display(VelocityInput{track, TimeAxis{1, 0}, none, std::nullopt,
                                                              td::hex(0x336699), 400});
  const auto dots = ops_of<td::DotsOp>(list);
  ASSERT_EQ(dots.size(), 1u);
  // Knob centres sit 1.5 points right of their stems' left edges, at the
  // tops of the stems; the list runs from the top.
  const double high = 56 - 52 * 0.8;
  ASSERT_EQ(dots[0].centres.size(), 2u);
  EXPECT_DOUBLE_EQ(dots[0].centres[0].x, 21.5);
  EXPECT_DOUBLE_EQ(dots[0].centres[0].y, high);
  EXPECT_DOUBLE_EQ(dots[0].centres[1].x, 12);
  EXPECT_DOUBLE_EQ(dots[0].centres[1].y, 56 - 52 * 0.5);
  const auto capsules = ops_of<td::RectsOp>(list);
  ASSERT_EQ(capsules.size(), 2u);  // the stems, the capsule
  EXPECT_DOUBLE_EQ(capsules[1].radius, 3);
  expect_rects(capsules[1].rects, {{11.5 - 3, high - 3, 1.5 + 6, 6}}, "capsule");
}

// Stems of one look that stand together are listed as the outline they make:
// rectangles nested from the lane's floor, one per step. A stem apart stays
// as it is; stems of the other look keep their own outline.
TEST(PianoRollPicture, CrowdedStemsAreTheirOutline) {
  std::vector<tonvel_bridge::TimelineNote> notes{fx::note(0, 10, 11, 60), fx::note(1, 11, 12, 62),
                                                 fx::note(2, 12.5, 13, 60), fx::note(3, 20, 21, 60),
                                                 fx::note(4, 14, 15, 60)};
  notes[0].velocity = 0.5;
  notes[2].velocity = 0.5;
  const tonvel_bridge::TimelineTrack track = fx::track(1, "Lead", std::move(notes));
  const NoteSelection selection{4};
  const auto stems = ops_of<td::RectsOp>(
      velocity_display(VelocityInput{track, TimeAxis{1, 0}, selection, std::nullopt, td::hex(0x336699), 400}));
  ASSERT_EQ(stems.size(), 2u);  // plain stems, selected stems
  const double tall = 52 * 0.8;
  const double low = 52 * 0.5;
  expect_rects(stems[0].rects, {{11, 56 - tall, 3, tall}, {10, 56 - low, 5.5, low}, {20, 56 - tall, 3, tall}},
               "plain stems");
  expect_rects(stems[1].rects, {{14, 56 - tall, 3, tall}}, "selected stem");

  // However they crowd, the outline covers what the stems cover, with far
  // fewer rectangles.
  std::vector<tonvel_bridge::TimelineNote> crowd;
  std::uint32_t noise = 7;
  for (int i = 0; i < 300; ++i) {
    noise = noise * 1664525u + 1013904223u;
    tonvel_bridge::TimelineNote n = fx::note(i, (noise >> 8) % 1000 / 10.0, 500, 60);
    n.velocity = static_cast<double>((noise >> 4) % 9) / 8;
    crowd.push_back(n);
  }
  const tonvel_bridge::TimelineTrack dense = fx::track(1, "Dense", crowd);
  const NoteSelection none;
  const auto outline = ops_of<td::RectsOp>(
      velocity_display(VelocityInput{dense, TimeAxis{1, 0}, none, std::nullopt, td::hex(0x336699), 400}))[0].rects;
  EXPECT_LT(outline.size(), crowd.size() / 4);
  for (int i = 0; i < 1060; ++i) {
    const double x = -2.05 + i * 0.1;
    double top = 56;
    for (const tonvel_bridge::TimelineNote& n : crowd)
      if (x >= n.start_sec && x < n.start_sec + 3) top = std::min(top, 56 - 52 * n.velocity);
    for (int j = 0; j < 112; ++j) {
      const double y = 0.05 + j * 0.5;
      const bool drawn = std::any_of(outline.begin(), outline.end(), [&](const td::RectF& r) {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      });
      ASSERT_EQ(y >= top, drawn) << x << ", " << y;
    }
  }
}

TEST(PianoRollPicture, RollDrawsOnlyWhatCanBeSeen) {
  std::vector<tonvel_bridge::TimelineNote> notes;
  for (int i = 0; i < 200; ++i) notes.push_back(fx::note(i, i, i + 0.5, 60));
  const tonvel_bridge::TimelineTrack track = fx::track(1, "Long", std::move(notes));
  const std::vector<tonvel_bridge::TimelineBar> bars = fx::regular_bars(100);
  const NoteSelection none;
  // Origin 100 s, 4 s visible: notes from 70 to 134 s, bars from 40 s on.
  const RollInput in{track, bars, RollFrame{TimeAxis{100, 100}, 77, 4}, 53, none, std::nullopt,
                     td::hex(0x336699), 400, 100};
  const auto rects = ops_of<td::RectsOp>(roll_display(in));
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[2].rects.size(), 33u);   // bars at 40, 42 … 104 s
  EXPECT_EQ(rects[3].rects.size(), 65u);   // notes starting 70 … 134 s
  // Narrow beats (under 10 points) draw no beat lines.
  const RollInput zoomed_out{track, bars, RollFrame{TimeAxis{15, 0}, 77, 4}, 53, none, std::nullopt,
                             td::hex(0x336699), 400, 100};
  EXPECT_EQ(ops_of<td::RectsOp>(roll_display(zoomed_out)).size(), 3u);
}

TEST(PianoRollPicture, VelocityLaneStemsKnobsAndDrag) {
  const tonvel_bridge::TimelineTrack track =
      fx::track(1, "Lead", {fx::note(0, 0, 0.5, 60), fx::note(1, 1, 1.5, 62), fx::note(2, 9, 9.5, 62)});
  const NoteSelection selection{1};
  const VelocityInput in{track, TimeAxis{100, 0}, selection, DragState{DragKind::velocity, 0, 0, 0, 0.25},
                         td::hex(0x336699), 400};
  const td::DisplayList list = velocity_display(in);
  const auto rects = ops_of<td::RectsOp>(list);
  ASSERT_EQ(rects.size(), 2u);
  // Note 0 at the dragged 0.25, note 1 selected at 0.8; note 2 off view.
  expect_rects(rects[0].rects, {{0, 56 - 13, 3, 13}}, "plain stems");
  expect_rects(rects[1].rects, {{100, 56 - 41.6, 3, 41.6}}, "selected stems");
  EXPECT_EQ(rects[1].color, td::color(td::ColorToken::text, td::Appearance::light));
  const auto knobs = ops_of<td::DotsOp>(list);
  ASSERT_EQ(knobs.size(), 2u);
  EXPECT_NEAR(knobs[0].centres[0].x, 1.5, 1e-9);
  EXPECT_NEAR(knobs[0].centres[0].y, 56 - 13, 1e-9);
  EXPECT_DOUBLE_EQ(knobs[0].diameter, 6);
}

TEST(PianoRollTexts, HeaderAndAccessibleTexts) {
  namespace text = piano_roll_text;
  EXPECT_EQ(text::roll_value(12, 2), "12 notes, 2 selected");
  EXPECT_EQ(text::roll_name("lead"), "Piano roll of lead");
  EXPECT_EQ(text::edit_count(1), "1 studio edit(s)");
  EXPECT_EQ(text::quantise_help(SnapMode::quarter),
            "Move the selected notes (or all of them) to the nearest 1/4 beat line. Non-destructive: discard the "
            "edits to return to the code.");
  EXPECT_NE(text::quantise_help(SnapMode::bar).find("nearest bar line"), std::string::npos);
}

}  // namespace
}  // namespace tonvel_ui::core

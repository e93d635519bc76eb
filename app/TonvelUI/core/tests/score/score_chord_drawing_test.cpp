/*
 * Tests how ScoreRenderer draws notes and chords: where stems start and end, how heads of a second
 * are set aside, which column each accidental takes, where augmentation dots sit, that a shared
 * ledger line is drawn once, that only the selected head is coloured, when flags and tremolo
 * strokes appear, and the vertical strokes of each accidental sign. Most tests build a one-measure
 * score, draw it through Drawn, and read back the display list with helpers that pick out heads,
 * dots and stroked segments, comparing them with the element's x and the staff's y for each pitch.
 * Offsets are given in staff spaces, multiples of kSp. Stems and accidental signs are asked of a
 * renderer over an empty document directly.
 */
#include <gtest/gtest.h>

#include "score/score_canvas.hpp"
#include "score/score_drawing_support.hpp"

namespace tonvel_ui::core::score {
namespace {

using namespace test_support;

TEST(ScoreChords, Stems) {
  ScoreDocument doc;
  ScoreLayout layout;
  const ScoreRenderer renderer(doc, layout, nullptr);
  // The treble staff starting at y 100 puts B4 at y 112, C4 at 130, G4 at 118 and C6 at 88 in the
  // expected stems below.
  const StaffGeometry treble(100, kSp, "treble");
  struct Case {
    const char* what;
    std::vector<ScorePitch> pitches;
    bool up;
    ScoreRenderer::Stem stem;
  };
  // An up stem sits 0.58 sp right of the head x 50, starts 0.15 sp above the lowest head and ends
  // 3.5 sp above the highest; a down stem mirrors this from the highest head to 3.5 sp below the
  // lowest. A rest has no pitch and gets the stem of a note on the middle line.
  const Case cases[] = {
      {"B4 up", {pitch(6, 4)}, true, {50 + 0.58 * kSp, 112 - 0.15 * kSp, 112 - 3.5 * kSp, true}},
      // On the second ledger line above: down to the middle line.
      {"C6 down", {pitch(0, 6)}, false, {50 - 0.58 * kSp, 88 + 0.15 * kSp, 112, false}},
      {"C4 and G4 up", {pitch(0, 4), pitch(4, 4)}, true, {50 + 0.58 * kSp, 130 - 0.15 * kSp, 118 - 3.5 * kSp, true}},
      {"C4 and G4 down", {pitch(0, 4), pitch(4, 4)}, false, {50 - 0.58 * kSp, 118 + 0.15 * kSp, 130 + 3.5 * kSp, false}},
      {"a rest", {}, true, {50 + 0.58 * kSp, 112 - 0.15 * kSp, 112 - 3.5 * kSp, true}},
  };
  for (const Case& c : cases) {
    const ScoreRenderer::Stem got =
        renderer.stem(note({0, 1}, {1, 4}, ScoreNoteType::quarter, c.pitches, c.up), 50, treble);
    EXPECT_NEAR(got.x, c.stem.x, 1e-9) << c.what;
    EXPECT_NEAR(got.start, c.stem.start, 1e-9) << c.what;
    EXPECT_NEAR(got.end, c.stem.end, 1e-9) << c.what;
    EXPECT_EQ(got.up, c.stem.up) << c.what;
  }
}

// Seconds: heads set aside, listed in the document's order.
TEST(ScoreChords, SecondsMoveAside) {
  struct Case {
    const char* what;
    std::vector<ScorePitch> pitches;
    bool up;
    // Sideways shift of each pitch's head, in staff spaces.
    std::vector<double> shift;
  };
  // The shift follows the listed order, not pitch: with stems up the later-listed head of a second
  // moves 1.18 sp right, with stems down the earlier one moves 1.18 sp left. In C-D-E only D
  // moves, and in D-C it is C, listed second, that moves.
  const Case cases[] = {
      {"C-D up", {pitch(0, 4), pitch(1, 4)}, true, {0, 1.18}},
      {"C-D down", {pitch(0, 4), pitch(1, 4)}, false, {-1.18, 0}},
      {"C-D-E up", {pitch(0, 4), pitch(1, 4), pitch(2, 4)}, true, {0, 1.18, 0}},
      {"C-E up", {pitch(0, 4), pitch(2, 4)}, true, {0, 0}},
      {"D-C listed downwards, up", {pitch(1, 4), pitch(0, 4)}, true, {0, 1.18}},
  };
  for (const Case& c : cases) {
    const Drawn d(one_measure({{note({0, 1}, {1, 1}, ScoreNoteType::half, c.pitches, c.up)}}));
    const double x = d.x(0, {0, 1});
    const StaffGeometry staff = d.staff(0, 0);
    const auto drawn = heads(d.list);
    ASSERT_EQ(drawn.size(), c.pitches.size()) << c.what;
    for (std::size_t k = 0; k < c.pitches.size(); ++k) {
      const double y = staff.y(c.pitches[k].position());
      // Heads are drawn from the last pitch to the first.
      const Ellipse& head = drawn[c.pitches.size() - 1 - k];
      EXPECT_NEAR(head.centre.y, y, 1e-9) << c.what;
      EXPECT_NEAR(head.centre.x, x + c.shift[k] * kSp, 1e-9) << c.what << " pitch " << k;
      // Half notes have hollow heads, drawn as rings filled by the even-odd rule.
      EXPECT_TRUE(head.ring) << c.what;
      EXPECT_EQ(head.rule, FillRule::evenOdd);
    }
  }
}

TEST(ScoreChords, AccidentalColumns) {
  struct Case {
    const char* what;
    std::vector<ScorePitch> pitches;
    std::vector<int> column;
  };
  auto natural = [](std::int64_t step, std::int64_t octave) {
    ScorePitch p = pitch(step, octave);
    p.show_accidental = true;
    return p;
  };
  // Column 0 is nearest the note and each further column is 1.05 sp further left; −1 means no
  // natural is expected for that pitch. In C E G the top note takes column 0 and each lower one
  // the next; in C E G B the C goes back to column 0, as does each note of an octave.
  const Case cases[] = {
      {"C E G", {natural(0, 4), natural(2, 4), natural(4, 4)}, {2, 1, 0}},
      {"C E G B", {natural(0, 4), natural(2, 4), natural(4, 4), natural(6, 4)}, {0, 2, 1, 0}},
      {"C4 C5", {natural(0, 4), natural(0, 5)}, {0, 0}},
      {"C and a plain E", {natural(0, 4), pitch(2, 4)}, {0, -1}},
  };
  for (const Case& c : cases) {
    const Drawn d(one_measure({{note({0, 1}, {1, 1}, ScoreNoteType::whole, c.pitches)}}));
    const double x = d.x(0, {0, 1});
    const StaffGeometry staff = d.staff(0, 0);
    for (std::size_t k = 0; k < c.pitches.size(); ++k) {
      const double y = staff.y(c.pitches[k].position());
      // The natural's left stroke.
      for (int col = 0; col < 3; ++col) {
        // Column origin: 1.39 sp left of the element for column 0, then 1.05 sp more per column;
        // the natural's left stroke is 0.26 sp left of that origin.
        const double ax = x - 1.39 * kSp - 1.05 * kSp * col;
        EXPECT_EQ(has_segment(d.list, {ax - 0.26 * kSp, y - 1.4 * kSp}, {ax - 0.26 * kSp, y + 0.62 * kSp}),
                  col == c.column[k])
            << c.what << " pitch " << k << " column " << col;
      }
    }
  }
}

TEST(ScoreChords, Dots) {
  struct Case {
    const char* what;
    std::vector<ScorePitch> pitches;
    bool up;
    // Dot places relative to the element's x and each pitch's y, in sp.
    std::vector<PointF> dot;
  };
  // Dots start 1.29 sp right of the element; a head on a line has its dots raised half a space
  // into the space above. With stems up the second's shifted head pushes both pitches' dots out to
  // 2.57 sp.
  const Case cases[] = {
      {"on a line", {pitch(2, 4)}, true, {{1.29, -0.5}}},
      {"in a space", {pitch(3, 4)}, true, {{1.29, 0}}},
      {"second, stems up", {pitch(0, 4), pitch(1, 4)}, true, {{2.57, -0.5}, {2.57, 0}}},
      {"second, stems down", {pitch(0, 4), pitch(1, 4)}, false, {{1.29, -0.5}, {1.29, 0}}},
  };
  for (const Case& c : cases) {
    ScoreElement e = note({0, 1}, {3, 4}, ScoreNoteType::half, c.pitches, c.up);
    e.dots = 2;
    const Drawn d(one_measure({{e}}));
    const double x = d.x(0, {0, 1});
    const StaffGeometry staff = d.staff(0, 0);
    std::vector<Ellipse> found = dots(d.list);
    ASSERT_EQ(found.size(), 2 * c.pitches.size()) << c.what;
    for (std::size_t k = 0; k < c.pitches.size(); ++k) {
      const double y = staff.y(c.pitches[k].position());
      for (int j = 0; j < 2; ++j) {
        // Each further dot sits 0.55 sp right of the previous; any_of makes the check independent
        // of drawing order.
        const PointF want{x + (c.dot[k].x + 0.55 * j) * kSp, y + c.dot[k].y * kSp};
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Ellipse& dot) { return near(dot.centre, want); }))
            << c.what << " pitch " << k << " dot " << j;
      }
    }
  }
}

TEST(ScoreChords, LedgerLinesOnceUnderTheChord) {
  // B3 and C4 share the ledger line of C4; C6 needs two above.
  const Drawn d(one_measure({{note({0, 1}, {1, 1}, ScoreNoteType::whole, {pitch(6, 3), pitch(0, 4), pitch(0, 6)})}}));
  const double x = d.x(0, {0, 1});
  const StaffGeometry staff = d.staff(0, 0);
  for (std::int64_t line : {28, 40, 42}) {
    int count = 0;
    // A ledger line is a segment reaching 1.088 sp either side of the element's x; exactly one per
    // position means B3 and C4 do not each draw their own.
    for (const Segment& s : stroked_segments(d.list)) {
      if (near(s.a, {x - 1.088 * kSp, staff.y(line)}) && near(s.b, {x + 1.088 * kSp, staff.y(line)})) ++count;
    }
    EXPECT_EQ(count, 1) << line;
  }
}

TEST(ScoreChords, OnlyTheSelectedHeadTakesTheSelectionColour) {
  ScoreRenderOptions options;
  options.selected_note = 42;
  const Drawn d(one_measure({{note({0, 1}, {1, 1}, ScoreNoteType::quarter,
                                   {pitch(0, 5, 0, 41), pitch(2, 5, 0, 42), pitch(4, 5, 0, 43)})}}),
                options);
  const auto drawn = heads(d.list);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].color, options.selection);
  EXPECT_EQ(drawn[0].color, options.ink);
  EXPECT_EQ(drawn[2].color, options.ink);
}

// Flags hang from the stem's tip of an unbeamed note only.
TEST(ScoreChords, FlagsAndTremolo) {
  // A flag is recognised as a filled path of four verbs whose second is a cubic and whose first
  // point lies at the stem's x.
  auto flag_count = [](const DisplayList& list, PointF tip) {
    int n = 0;
    for (const DisplayOp& op : list) {
      const auto* f = std::get_if<PathFillOp>(&op);
      if (f && f->path.verbs().size() == 4 && f->path.verbs()[1] == Verb::cubic && near(f->path.points()[0].x, tip.x)) ++n;
    }
    return n;
  };
  ScoreElement sixteenth = note({0, 1}, {1, 16}, ScoreNoteType::sixteenth, {pitch(6, 4)});
  const Drawn lone(one_measure({{sixteenth}}));
  const double x = lone.x(0, {0, 1});
  // A sixteenth hangs two flags from an up stem at 0.58 sp right of its head.
  EXPECT_EQ(flag_count(lone.list, {x + 0.58 * kSp, 0}), 2);
  sixteenth.beam = ScoreBeam::begin;  // a group of one: beamed, no flag
  const Drawn beamed(one_measure({{sixteenth}}));
  EXPECT_EQ(flag_count(beamed.list, {x + 0.58 * kSp, 0}), 0);

  ScoreElement whole = note({0, 1}, {1, 1}, ScoreNoteType::whole, {pitch(6, 4)});
  whole.articulation = "tremolo";
  const Drawn tremolo(one_measure({{whole}}));
  const double wx = tremolo.x(0, {0, 1});
  const StaffGeometry staff = tremolo.staff(0, 0);
  const double sx = wx + 0.58 * kSp;
  // Midway between where an up stem from the middle line would start and end.
  const double mid = ((staff.middle() - 0.15 * kSp) + (staff.middle() - 3.5 * kSp)) / 2;
  for (int i = -1; i <= 1; ++i) {
    // Three slashes 0.55 sp apart around that midpoint, each 1.1 sp wide and rising 0.4 sp from
    // left to right.
    EXPECT_TRUE(has_segment(tremolo.list, {sx - 0.55 * kSp, mid + 0.55 * kSp * i + 0.2 * kSp},
                            {sx + 0.55 * kSp, mid + 0.55 * kSp * i - 0.2 * kSp}))
        << i;
  }
  // The whole note's stem itself is not drawn.
  EXPECT_FALSE(has_segment(tremolo.list, {sx, staff.middle() - 0.15 * kSp}, {sx, staff.middle() - 3.5 * kSp}));
}

// Accidental signs drawn alone, read by their vertical strokes (x and
// ends in staff spaces from the point).
TEST(ScoreChords, AccidentalSigns) {
  struct Stroke {
    double x, from, to;
  };
  struct Case {
    double alter;
    std::vector<Stroke> strokes;
  };
  const Stroke up_arrow{0, -1.5, -2.1};
  const Stroke down_arrow{0, 1.5, 2.1};
  // Strokes in drawing order, as x offset and vertical ends from the point in staff spaces. Alter
  // 0, ±3 and 1e300 all give the same two strokes; 2 gives none that are vertical; ±0.5, −1.5 and
  // 1.5 add an arrow stroke above or below.
  const Case cases[] = {
      {1, {{-0.22, -1.35 + 0.055, 1.35 + 0.055}, {0.22, -1.35 - 0.055, 1.35 - 0.055}}},
      {0, {{-0.26, -1.4, 0.62}, {0.26, -0.62, 1.4}}},
      {3, {{-0.26, -1.4, 0.62}, {0.26, -0.62, 1.4}}},
      {-3, {{-0.26, -1.4, 0.62}, {0.26, -0.62, 1.4}}},
      {-1, {{-0.3, -1.75, 0.55}}},
      {-2, {{-0.72, -1.75, 0.55}, {0.12, -1.75, 0.55}}},
      {2, {}},
      {0.25, {{0, -1.35, 1.35}}},
      {-0.25, {{0.3, -1.75, 0.55}}},
      {0.5, {{-0.22, -1.35 + 0.055, 1.35 + 0.055}, {0.22, -1.35 - 0.055, 1.35 - 0.055}, down_arrow}},
      {-0.5, {{-0.3, -1.75, 0.55}, up_arrow}},
      {-1.5, {{-0.72, -1.75, 0.55}, {0.12, -1.75, 0.55}, up_arrow}},
      {1.5, {down_arrow}},
      {1e300, {{-0.26, -1.4, 0.62}, {0.26, -0.62, 1.4}}},
  };
  ScoreDocument doc;
  ScoreLayout layout;
  const ScoreRenderer renderer(doc, layout, nullptr);
  for (const Case& c : cases) {
    DisplayList list;
    ScoreCanvas canvas(list);
    // Every sign is drawn at (100, 200); only segments with equal x at both ends are kept, in the
    // order drawn.
    renderer.draw_accidental(c.alter, 100, 200, canvas);
    std::vector<Segment> vertical;
    for (const Segment& s : stroked_segments(list)) {
      if (near(s.a.x, s.b.x)) vertical.push_back(s);
    }
    ASSERT_EQ(vertical.size(), c.strokes.size()) << c.alter;
    for (std::size_t k = 0; k < c.strokes.size(); ++k) {
      const Stroke& w = c.strokes[k];
      EXPECT_TRUE(near(vertical[k].a, {100 + w.x * kSp, 200 + w.from * kSp}) &&
                  near(vertical[k].b, {100 + w.x * kSp, 200 + w.to * kSp}))
          << c.alter << " stroke " << k;
    }
  }
}

}  // namespace
}  // namespace tonvel_ui::core::score

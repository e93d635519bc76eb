/*
 * Tests how one measure is drawn by checking the shapes in a page's display list: rest blocks,
 * flagged rests, beams with their slope and stubs, ties and tuplet marks. Each test builds a score
 * with the test_support helpers, draws it through Drawn, and picks shapes out of the list by their
 * exact geometry in staff spaces (kSp). The small extractors (rest_blocks, bands, ties) keep list
 * order, so the expected values in each case table are matched in drawing order.
 */
#include <gtest/gtest.h>

#include "score/score_drawing_support.hpp"

namespace tonvel_ui::core::score {
namespace {

using namespace test_support;

// The filled rectangles of half and whole rests (not the page's paper).
std::vector<RectF> rest_blocks(const DisplayList& list) {
  // Rest blocks are recognised only by size, 1.2 sp wide and 0.5 sp high, so any other filled
  // rectangle of that size would be counted too.
  std::vector<RectF> out;
  for (const FillOp& f : filled_rects(list)) {
    if (near(f.shape.rect.w, 1.2 * kSp) && near(f.shape.rect.h, 0.5 * kSp)) out.push_back(f.shape.rect);
  }
  return out;
}

// Each case's lines are matched in drawing order, and an empty list means no rest block is drawn
// at all.
TEST(ScoreMeasures, RestLines) {
  const ScoreElement half_rest = rest({0, 1}, {1, 2}, ScoreNoteType::half);
  const ScoreElement half_note = note({1, 2}, {1, 2}, ScoreNoteType::half, {pitch(0, 5)});
  struct Case {
    const char* what;
    std::vector<std::vector<ScoreElement>> voices;
    // The rest lines drawn, in staff spaces from the middle line.
    std::vector<double> lines;
  };
  // A silent voice beside a sounding one draws no block; two sounding voices push their rests 1.5
  // sp apart on either side of the middle line, while two silent voices share it.
  const Case cases[] = {
      {"a voice of rests", {{half_rest, rest({1, 2}, {1, 2}, ScoreNoteType::half)}}, {0, 0}},
      {"a silent voice beside a sounding one", {{half_rest}, {half_note}}, {}},
      {"two sounding voices", {{half_rest, half_note}, {half_rest, half_note}}, {-1.5, 1.5}},
      {"two silent voices", {{half_rest}, {half_rest}}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Drawn d(one_measure(c.voices));
    const StaffGeometry staff = d.staff(0, 0);
    const auto blocks = rest_blocks(d.list);
    ASSERT_EQ(blocks.size(), c.lines.size()) << c.what;
    // A block's y is its top edge, so adding its 0.5 sp height gives its bottom edge; y grows
    // downward, so a line of -1.5 puts that edge 1.5 sp above the middle line.
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      // A half rest sits on its line.
      EXPECT_NEAR(blocks[k].y + 0.5 * kSp, staff.middle() + c.lines[k] * kSp, 1e-9) << c.what;
    }
  }
}

TEST(ScoreMeasures, WholeMeasureRestStandsMidway) {
  const Drawn whole(one_measure({{rest({0, 1}, {1, 1}, ScoreNoteType::whole)}}));
  const MeasureLayout& m = whole.measure(0);
  // Onset x values are relative to m.x, so this is the midpoint between the first onset and the
  // measure's right edge; with m.x 100, onset 20 and width 200 the centre is 210.
  const double x = m.x + (m.onsets.front().x + m.width) / 2;
  ASSERT_EQ(rest_blocks(whole.list).size(), 1u);
  // The block is 1.2 sp wide, so its left edge lies 0.6 sp left of the centre.
  EXPECT_NEAR(rest_blocks(whole.list)[0].x, x - 0.6 * kSp, 1e-9);
  // A half rest at the start of a 4/4 measure is not a whole-measure rest.
  const Drawn half(one_measure({{rest({0, 1}, {1, 2}, ScoreNoteType::half), rest({1, 2}, {1, 2}, ScoreNoteType::half)}}));
  // Here the first half rest is centred on its own onset's x instead.
  EXPECT_NEAR(rest_blocks(half.list)[0].x, half.x(0, {0, 1}) - 0.6 * kSp, 1e-9);
}

TEST(ScoreMeasures, FlaggedRests) {
  struct Case {
    ScoreNoteType type;
    int hooks;
    double top, bottom;
  };
  // top and bottom are the stem's ends in sp above and below the middle line; the thirty-second's
  // stem reaches a whole space higher and carries one more hook.
  for (const Case& c : {Case{ScoreNoteType::sixteenth, 2, 0.5, 1.6}, Case{ScoreNoteType::thirtySecond, 3, 1.5, 1.6}}) {
    const Drawn d(one_measure({{rest({0, 1}, {1, 32}, c.type), note({1, 2}, {1, 2}, ScoreNoteType::half, {pitch(0, 5)})}}));
    const double x = d.x(0, {0, 1});
    const double y = d.staff(0, 0).middle();
    // The stem leans left by 0.32 sp for each sp of its length; for the sixteenth, 0.5 + 1.6 = 2.1
    // sp gives a 0.672 sp lean from x + 0.45 sp.
    EXPECT_TRUE(has_segment(d.list, {x + 0.45 * kSp, y - c.top * kSp},
                            {x + 0.45 * kSp - 0.32 * (c.top + c.bottom) * kSp, y + c.bottom * kSp}));
    int hooks = 0;
    // Hooks are counted as filled ellipses whose axis is 0.46 sp, adding each bool result as 0 or
    // 1.
    for (const Ellipse& e : filled_ellipses(d.list)) hooks += near(e.axis, 0.46 * kSp, 1e-6);
    EXPECT_EQ(hooks, c.hooks);
  }
}

// The primary band of a beam group: its corners at the stems' x.
struct Band {
  PointF left, right;
};

// Both are negative, so they can never be mistaken for a member index in the secondary table.
constexpr int kLeft = -1;
constexpr int kRight = -2;

std::vector<Band> bands(const DisplayList& list) {
  std::vector<Band> out;
  // A band is a four-point polygon with vertical left and right edges; its first two points are
  // taken as the left and right corners.
  for (const auto& p : filled_polygons(list)) {
    if (p.size() == 4 && near(p[0].x, p[3].x) && near(p[1].x, p[2].x)) out.push_back({p[0], p[1]});
  }
  return out;
}

TEST(ScoreMeasures, BeamSlopeAndClearance) {
  auto eighth = [](std::int64_t k, ScorePitch p, ScoreBeam beam) {
    ScoreElement e = note({k, 8}, {1, 8}, ScoreNoteType::eighth, {p});
    e.beam = beam;
    return e;
  };
  // On one line: flat.
  const Drawn flat(one_measure({{eighth(0, pitch(2, 4), ScoreBeam::begin), eighth(1, pitch(2, 4), ScoreBeam::end)}}));
  ASSERT_EQ(bands(flat.list).size(), 1u);
  // Equal pitches give equal y at both ends, so the beam has no slope.
  EXPECT_NEAR(bands(flat.list)[0].left.y, bands(flat.list)[0].right.y, 1e-9);

  // E4 up to G5: the rise is flattened to a quarter of the width (at most
  // 1.2 sp), and the beam keeps 2.6 sp from every head.
  const Drawn steep(one_measure({{eighth(0, pitch(2, 4), ScoreBeam::begin), eighth(1, pitch(4, 5), ScoreBeam::end)}}));
  ASSERT_EQ(bands(steep.list).size(), 1u);
  const Band b = bands(steep.list)[0];
  const double width = b.right.x - b.left.x;
  // y grows downward, so left minus right is the rise; a band 8 sp wide would allow 2 sp, but the
  // cap keeps it at 1.2 sp.
  EXPECT_NEAR(b.left.y - b.right.y, std::min(width / 4, 1.2 * kSp), 1e-9);
  const StaffGeometry staff = steep.staff(0, 0);
  // A stem starts 0.15 sp above its head's staff position.
  const double low_start = staff.y(30) - 0.15 * kSp;
  const double high_start = staff.y(39) - 0.15 * kSp;
  // The beam must clear the nearer of the two heads by exactly 2.6 sp, so only the smaller gap is
  // checked.
  const double clearance = std::min(low_start - b.left.y, high_start - b.right.y);
  EXPECT_NEAR(clearance, 2.6 * kSp, 1e-9);
  // Every stem ends on the beam.
  EXPECT_TRUE(has_segment(steep.list, {b.left.x, low_start}, b.left));
  EXPECT_TRUE(has_segment(steep.list, {b.right.x, high_start}, b.right));
}

TEST(ScoreMeasures, SecondaryBeamsAndStubs) {
  auto element = [](Ratio at, Ratio length, ScoreNoteType type, std::int64_t dots, ScoreBeam beam) {
    ScoreElement e = note(at, length, type, {pitch(6, 4)});
    e.dots = dots;
    e.beam = beam;
    return e;
  };
  struct Case {
    const char* what;
    std::vector<ScoreElement> voice;
    // Each secondary band: from member to member, or a stub of the first
    // member to its left (kLeft) or right (kRight).
    std::vector<std::pair<int, int>> secondary;
  };
  // A lone secondary member gets a stub: after an eighth it points left; after a dotted eighth and
  // before an eighth it points right; a group of one sixteenth points left.
  const Case cases[] = {
      {"two sixteenths",
       {element({0, 1}, {1, 16}, ScoreNoteType::sixteenth, 0, ScoreBeam::begin),
        element({1, 16}, {1, 16}, ScoreNoteType::sixteenth, 0, ScoreBeam::end)},
       {{0, 1}}},
      {"eighth then sixteenth",
       {element({0, 1}, {1, 8}, ScoreNoteType::eighth, 0, ScoreBeam::begin),
        element({1, 8}, {1, 16}, ScoreNoteType::sixteenth, 0, ScoreBeam::end)},
       {{1, kLeft}}},
      {"dotted eighth, sixteenth, eighth",
       {element({0, 1}, {3, 16}, ScoreNoteType::eighth, 1, ScoreBeam::begin),
        element({3, 16}, {1, 16}, ScoreNoteType::sixteenth, 0, ScoreBeam::continue_),
        element({1, 4}, {1, 8}, ScoreNoteType::eighth, 0, ScoreBeam::end)},
       {{1, kRight}}},
      {"a group of one sixteenth", {element({0, 1}, {1, 16}, ScoreNoteType::sixteenth, 0, ScoreBeam::begin)}, {{0, kLeft}}},
  };
  for (const Case& c : cases) {
    const Drawn d(one_measure({c.voice}));
    std::vector<double> stem_x;
    // With stems up, each stem stands 0.58 sp right of its head's x.
    for (const ScoreElement& e : c.voice) stem_x.push_back(d.x(0, e.offset) + 0.58 * kSp);
    const auto all = bands(d.list);
    // The primary band comes first in the list and the secondary bands follow in table order.
    ASSERT_EQ(all.size(), 1 + c.secondary.size()) << c.what;
    EXPECT_NEAR(all[0].left.x, stem_x.front(), 1e-9) << c.what;
    EXPECT_NEAR(all[0].right.x, stem_x.back(), 1e-9) << c.what;
    for (std::size_t k = 0; k < c.secondary.size(); ++k) {
      const auto [from, to] = c.secondary[k];
      const Band& band = all[1 + k];
      const double at = stem_x[static_cast<std::size_t>(from)];
      const double left = to == kLeft ? at - 1.1 * kSp : at;
      // A stub is 1.1 sp long; a left stub at a stem at 200 runs from 200 - 1.1 sp to 200.
      const double right = to == kLeft ? at : to == kRight ? at + 1.1 * kSp : stem_x[static_cast<std::size_t>(to)];
      EXPECT_NEAR(band.left.x, left, 1e-9) << c.what;
      EXPECT_NEAR(band.right.x, right, 1e-9) << c.what;
      // 0.75 sp below the primary beam (stems up), following its slope.
      const double primary_at_left = all[0].left.y + (all[0].right.y - all[0].left.y) *
                                                         (all[0].right.x == all[0].left.x ? 0 : (left - all[0].left.x) / (all[0].right.x - all[0].left.x));
      // The primary's y is interpolated at the secondary's left x; a group of one has a zero-width
      // primary, so its left y is used. For a primary from (100, 50) to (120, 46), a secondary
      // starting at 110 gives 48.
      EXPECT_NEAR(band.left.y, primary_at_left + 0.75 * kSp, 1e-9) << c.what;
    }
  }
}

// The crescents of ties: start and end on their line.
struct Tie {
  // from and to are the x of the tie's two tips, and y is the line they share.
  double from, to, y;
};

std::vector<Tie> ties(const DisplayList& list) {
  std::vector<Tie> out;
  for (const DisplayOp& op : list) {
    const auto* f = std::get_if<PathFillOp>(&op);
    // A tie is a filled path of four verbs whose second verb is a cubic.
    if (!f || f->path.verbs().size() != 4 || f->path.verbs()[1] != Verb::cubic) continue;
    const auto& p = f->path.points();
    // Points 0, 3 and 6 are the start, the far tip and the return to the start, all on one line,
    // with the far tip to the right.
    if (near(p[0].y, p[3].y) && near(p[0].y, p[6].y) && near(p[0].x, p[6].x) && p[3].x > p[0].x) {
      out.push_back({p[0].x, p[3].x, p[0].y});
    }
  }
  return out;
}

TEST(ScoreMeasures, TiesToTheNextNote) {
  ScoreElement first = note({0, 1}, {1, 2}, ScoreNoteType::half, {pitch(0, 5)}, false);
  first.pitches[0].tie_start = true;
  ScoreElement second = note({1, 2}, {1, 2}, ScoreNoteType::half, {pitch(0, 5)}, false);
  second.pitches[0].tie_stop = true;
  const Drawn d(one_measure({{first, second}}));
  const auto found = ties(d.list);
  ASSERT_EQ(found.size(), 1u);
  // A tie starts 0.79 sp right of the first head's x and ends 0.79 sp left of the second's.
  EXPECT_NEAR(found[0].from, d.x(0, {0, 1}) + 0.79 * kSp, 1e-9);
  EXPECT_NEAR(found[0].to, d.x(0, {1, 2}) - 0.79 * kSp, 1e-9);
  // Above the notes: the stems point down.
  EXPECT_NEAR(found[0].y, d.staff(0, 0).y(35) - 0.65 * kSp, 1e-9);

  // Two notes whose heads are too close get no tie.
  ScoreDocument close = one_measure({{first, second}});
  // Moving the second note to offset 0 puts both heads at one x, leaving no room for a tie.
  close.parts[0].measures[0].voices[0][1].offset = {0, 1};
  EXPECT_TRUE(ties(Drawn(close).list).empty());
}

TEST(ScoreMeasures, Tuplets) {
  auto member = [](std::int64_t k, std::int64_t n, ScoreNoteType type, ScoreBeam beam) {
    // Member k of n sits at k/n with length 1/n, marked as three in the time of two.
    ScoreElement e = note({k, n}, {1, n}, type, {pitch(6, 4)});
    e.tuplet = ScoreTuplet{3, 2};
    e.beam = beam;
    return e;
  };
  struct Case {
    const char* what;
    std::vector<ScoreElement> voice;
    bool bracket;
  };
  // Only the unbeamed group of three quarters gets a bracket; a beamed group and a single member
  // show just the number.
  const Case cases[] = {
      {"three beamed eighths",
       {member(0, 12, ScoreNoteType::eighth, ScoreBeam::begin), member(1, 12, ScoreNoteType::eighth, ScoreBeam::continue_),
        member(2, 12, ScoreNoteType::eighth, ScoreBeam::end)},
       false},
      {"three quarters",
       {member(0, 6, ScoreNoteType::quarter, ScoreBeam::none), member(1, 6, ScoreNoteType::quarter, ScoreBeam::none),
        member(2, 6, ScoreNoteType::quarter, ScoreBeam::none)},
       true},
      {"one narrow member", {member(0, 6, ScoreNoteType::quarter, ScoreBeam::none)}, false},
  };
  for (const Case& c : cases) {
    const Drawn d(one_measure({c.voice}));
    const StaffGeometry staff = d.staff(0, 0);
    // The bracket reaches 0.64 sp beyond the outer heads' x.
    const double left = d.x(0, c.voice.front().offset) - 0.64 * kSp;
    const double right = d.x(0, c.voice.back().offset) + 0.64 * kSp;
    const double mid = (left + right) / 2;
    // Stems up from B4: their tips 3.5 sp above the middle line are highest.
    const double t = std::min(staff.top - 1.2 * kSp, staff.middle() - 3.5 * kSp - 0.9 * kSp);
    // t is the bracket's top, the higher (smaller y) of 1.2 sp above the staff and 0.9 sp above
    // the stem tips; the number's baseline sits 0.5 sp below t at the midpoint.
    const auto number = run_with(d.list, "3");
    ASSERT_TRUE(number) << c.what;
    EXPECT_TRUE(near(number->at, {mid, t + 0.5 * kSp})) << c.what;
    EXPECT_EQ(number->anchor, TextAnchor::baselineCentre);
    EXPECT_TRUE(number->font.italic);
    EXPECT_EQ(number->font.weight, FontWeight::bold);
    bool bracket = false;
    for (const DisplayOp& op : d.list) {
      const auto* stroke = std::get_if<PathStrokeOp>(&op);
      // The bracket path has six points: down from its left hook end at t + 0.5 sp, up to t,
      // across to 0.9 sp before the middle where the number leaves a gap, and on to the right hook
      // end.
      bracket = bracket || (stroke && stroke->path.points().size() == 6 && near(stroke->path.points()[0], {left, t + 0.5 * kSp}) &&
                            near(stroke->path.points()[1], {left, t}) && near(stroke->path.points()[2], {mid - 0.9 * kSp, t}) &&
                            near(stroke->path.points()[5], {right, t + 0.5 * kSp}));
    }
    EXPECT_EQ(bracket, c.bracket) << c.what;
  }
}

}  // namespace
}  // namespace tonvel_ui::core::score

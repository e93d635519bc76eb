/*
 * Tests score layout. natural_measure spaces the onsets of one measure; make breaks the measures
 * into justified systems and fills pages on Letter and A4; the tests also cover the name indent
 * and key prefix, locate, position_of's interpolation, and StaffGeometry's positions, ledger lines
 * and key-signature places. A seeded random test checks the filling rules across many scores. The
 * expected values are points; quarters sit 24 apart, which is four spaces of 6.
 */
#include "tonvel_ui/core/score/score_layout.hpp"

#include <gtest/gtest.h>

#include <random>

#include "score/score_builders.hpp"
#include "tonvel_ui/core/score/staff_geometry.hpp"

namespace tonvel_ui::core::score {
namespace {

using namespace test_support;

constexpr double kTolerance = 1e-9;

std::vector<double> xs(const MeasureLayout& m) {
  std::vector<double> out;
  for (const OnsetPosition& o : m.onsets) out.push_back(o.x);
  return out;
}

std::vector<double> offsets(const MeasureLayout& m) {
  std::vector<double> out;
  for (const OnsetPosition& o : m.onsets) out.push_back(o.offset);
  return out;
}

// A score of one part with `count` measures of four quarters; the first
// shows its time signature.
ScoreDocument quarters_score(std::size_t count, std::string name = "Piano", std::size_t parts = 1) {
  ScoreDocument doc;
  for (std::size_t i = 0; i < count; ++i) doc.measures.push_back(measure(static_cast<std::int64_t>(i) + 1, {1, 1}, i == 0));
  for (std::size_t k = 0; k < parts; ++k) {
    ScorePart p = part(name);
    for (std::size_t i = 0; i < count; ++i) p.measures.push_back(four_quarters());
    doc.parts.push_back(p);
  }
  return doc;
}

TEST(ScoreLayout, SpaceForDuration) {
  struct Case {
    double duration;
    double space;
  };
  // The space is 6 + log2(duration), so a quarter gets 6 - 2 = 4 and 0.375 gets 4 + log2(1.5) ≈
  // 4.585. Positive durations never get less than 1.6, so 1/32 (which would give 1) and 1/64 both
  // give 1.6. Zero and negative durations give 0.
  const Case cases[] = {{1, 6},          {0.5, 5},   {0.375, 4.584962500721156}, {0.25, 4}, {0.125, 3},
                        {1.0 / 12, 2.415037499278844}, {1.0 / 16, 2}, {1.0 / 32, 1.6}, {1.0 / 64, 1.6},
                        {0, 0},          {-1, 0}};
  for (const Case& c : cases) EXPECT_NEAR(ScoreStyle::space_for_duration(c.duration), c.space, kTolerance) << c.duration;
}

TEST(ScoreLayout, NaturalMeasures) {
  const ScoreStyle style;
  ScoreDocument doc;
  doc.measures = {measure(1), measure(2, {1, 1}, true), measure(3)};
  ScorePart p = part("Piano");
  p.measures.push_back(four_quarters());
  ScorePartMeasure sharp = four_quarters();
  sharp.voices[0][2].pitches[0].show_accidental = true;
  p.measures.push_back(sharp);
  p.measures.push_back(ScorePartMeasure{});  // no elements at all
  doc.parts.push_back(p);

  const MeasureLayout plain = ScoreLayout::natural_measure(0, doc, style);
  // The first onset sits 1.5 spaces (9) in, and each quarter takes 4 spaces (24). The last onset
  // also gets room for its quarter: 81 + 24 = 105.
  EXPECT_EQ(xs(plain), (std::vector<double>{9, 33, 57, 81}));
  EXPECT_DOUBLE_EQ(plain.width, 105);
  EXPECT_EQ(plain.x, 0);
  EXPECT_FALSE(plain.shows_time_signature);

  const MeasureLayout signed_sharp = ScoreLayout::natural_measure(1, doc, style);
  // The time signature adds 18, moving the first onset to 27. The shown sharp on the third quarter
  // adds one space (6), so the gap from 51 to 81 is 30, and the width is 105 + 24 = 129.
  EXPECT_EQ(xs(signed_sharp), (std::vector<double>{27, 51, 81, 105}));
  EXPECT_DOUBLE_EQ(signed_sharp.width, 129);
  EXPECT_TRUE(signed_sharp.shows_time_signature);

  const MeasureLayout empty = ScoreLayout::natural_measure(2, doc, style);
  EXPECT_EQ(offsets(empty), std::vector<double>{0});
  EXPECT_EQ(xs(empty), std::vector<double>{9});
  // A measure with no elements still gets one onset at offset 0, followed by a whole measure's
  // room: 9 + 6 × 6 = 45.
  EXPECT_DOUBLE_EQ(empty.width, 45);
}

TEST(ScoreLayout, OnsetsOfEveryPartAndVoiceLineUp) {
  const ScoreStyle style;
  ScoreDocument doc;
  doc.measures = {measure(1, {1, 2})};
  ScorePart half = part("A");
  half.measures.push_back(voice({note({0, 1}, {1, 2}, ScoreNoteType::half, {pitch(0, 5)})}));
  ScorePart quarters = part("B");
  // A rest-only voice beside a sounding one still adds its onsets.
  quarters.measures.push_back(ScorePartMeasure{{
      {note({0, 1}, {1, 4}, ScoreNoteType::quarter, {pitch(0, 5)})},
      {rest({1, 4}, {1, 4}, ScoreNoteType::quarter)},
  }});
  ScorePart silent = part("C");  // no measure 0: adds nothing
  doc.parts = {half, quarters, silent};
  // Onsets are the union over parts and voices: the half at 0 and the rest at 1/4 give {0, 0.25}.
  // Part C, having no measures, adds nothing.
  EXPECT_EQ(offsets(ScoreLayout::natural_measure(0, doc, style)), (std::vector<double>{0, 0.25}));
}

TEST(ScoreLayout, AccidentalRoom) {
  const ScoreStyle style;
  struct Case {
    double alter;
    bool shown;
    double first_x;
  };
  // 1.5 sp before the onset, one more staff space for an accidental.
  const Case cases[] = {{0.5, false, 15}, {-0.25, false, 15}, {1, false, 9}, {1, true, 15}, {1e-10, false, 9}};
  for (const Case& c : cases) {
    ScoreDocument doc;
    doc.measures = {measure(1)};
    ScorePart p = part("A");
    ScorePitch q = pitch(0, 5, c.alter);
    q.show_accidental = c.shown;
    p.measures.push_back(voice({note({0, 1}, {1, 1}, ScoreNoteType::whole, {q})}));
    doc.parts = {p};
    EXPECT_DOUBLE_EQ(ScoreLayout::natural_measure(0, doc, style).onsets[0].x, c.first_x) << c.alter;
  }
}

TEST(ScoreLayout, OnsetAtTheEndGetsTheLeastRoom) {
  ScoreDocument doc;
  doc.measures = {measure(1, {1, 4})};
  ScorePart p = part("A");
  p.measures.push_back(voice({note({1, 4}, {1, 4}, ScoreNoteType::quarter, {pitch(0, 5)})}));
  doc.parts = {p};
  // An onset at the very end gets the minimum 1.6 spaces (9.6) after the first 9.
  EXPECT_DOUBLE_EQ(ScoreLayout::natural_measure(0, doc, ScoreStyle{}).width, 9 + 6 * 1.6);
}

// The worked example: US Letter, "Piano", natural widths 123 then 105.
TEST(ScoreLayout, WorkedLetterLayout) {
  // Letter is 612 wide with 48 margins, so 516 is usable. System 0 is indented to 90 for "Piano"
  // and has 474 left, or 448.8 after the 25.2 prefix. Its five measures are 123 + 4 × 105 = 543
  // wide, so they are squeezed by 448.8 / 543. System 1 fits 5 × 105 = 525 into 490.8. The last
  // system keeps scale 1 at 25.2 + 210. Staff tops step 78 per system.
  const ScoreLayout layout = ScoreLayout::make(quarters_score(12), ScorePaper::letter, ScoreStyle{});
  ASSERT_EQ(layout.pages.size(), 1u);
  const auto& systems = layout.pages[0].systems;
  ASSERT_EQ(systems.size(), 3u);
  struct Expected {
    std::size_t first, last;
    double scale, x, first_measure_x, width, top;
  };
  const Expected expected[] = {
      {0, 4, 448.8 / 543, 90, 115.2, 474, 112},
      {5, 9, 490.8 / 525, 48, 73.2, 516, 190},
      {10, 11, 1, 48, 73.2, 235.2, 268},
  };
  for (std::size_t k = 0; k < 3; ++k) {
    const SystemLayout& s = systems[k];
    const Expected& e = expected[k];
    ASSERT_EQ(s.measures.size(), e.last - e.first + 1) << k;
    EXPECT_EQ(s.measures.front().index, e.first);
    EXPECT_EQ(s.measures.back().index, e.last);
    EXPECT_NEAR(s.x, e.x, kTolerance);
    EXPECT_NEAR(s.measures.front().x, e.first_measure_x, kTolerance);
    EXPECT_NEAR(s.width, e.width, 1e-9);
    EXPECT_NEAR(s.prefix_width, 25.2, kTolerance);
    EXPECT_EQ(s.staff_tops, std::vector<double>{e.top});
    EXPECT_EQ(s.is_first, k == 0);
    const double natural = s.measures.front().index == 0 ? 123 : 105;
    EXPECT_NEAR(s.measures.front().width, natural * e.scale, 1e-9) << k;
    EXPECT_NEAR(s.measures.front().onsets[0].x, (s.measures.front().index == 0 ? 27 : 9) * e.scale, 1e-9);
  }
  // 448.8 / 543 ≈ 0.826519, the squeeze applied to each measure of the first system.
  EXPECT_NEAR(systems[0].measures[1].width / 105, 0.826519, 1e-6);
  EXPECT_NEAR(systems[1].measures[1].width / 105, 0.934857, 1e-6);
}

TEST(ScoreLayout, LastSystemStretchesUpToALimit) {
  // Natural 123 + 105 × 3 = 438 on the first line of 448.8 (scale 1.0247):
  // the last system is justified like the others.
  const ScoreLayout four = ScoreLayout::make(quarters_score(4), ScorePaper::letter, ScoreStyle{});
  // 438 natural on a 448.8 line stretches by about 1.0247, so even a last system is justified to
  // the full 474.
  EXPECT_NEAR(four.pages[0].systems[0].width, 474, 1e-9);
  // One measure of 123 on 448.8 would stretch 3.6 times: it keeps 123.
  const ScoreLayout one = ScoreLayout::make(quarters_score(1), ScorePaper::letter, ScoreStyle{});
  // 448.8 / 123 ≈ 3.65 is too much stretch, so the lone measure keeps its natural 123.
  EXPECT_NEAR(one.pages[0].systems[0].width, 25.2 + 123, 1e-9);
}

TEST(ScoreLayout, PageFilling) {
  struct Case {
    ScorePaper paper;
    std::size_t staves;
    std::size_t first_page, later_pages;
  };
  const Case cases[] = {{ScorePaper::letter, 1, 8, 9}, {ScorePaper::letter, 2, 4, 5}, {ScorePaper::a4, 1, 9, 10}};
  for (const Case& c : cases) {
    // Measures of 32 thirty-seconds (316 points): one per system.
    ScoreDocument doc = quarters_score(40, "Piano", c.staves);
    for (ScorePart& p : doc.parts) {
      for (ScorePartMeasure& m : p.measures) {
        m.voices[0].clear();
        for (int k = 0; k < 32; ++k) m.voices[0].push_back(note({k, 32}, {1, 32}, ScoreNoteType::thirtySecond, {pitch(6, 4)}));
      }
    }
    const ScoreLayout layout = ScoreLayout::make(doc, c.paper, ScoreStyle{});
    std::size_t systems = 0;
    for (const PageLayout& p : layout.pages) systems += p.systems.size();
    ASSERT_GE(layout.pages.size(), 3u) << c.paper.name;
    EXPECT_EQ(layout.pages[0].systems.size(), c.first_page) << c.paper.name << c.staves;
    EXPECT_EQ(layout.pages[1].systems.size(), c.later_pages) << c.paper.name << c.staves;
    // Page numbers are 1-based, while locate reports 0-based page indexes.
    for (std::size_t k = 0; k < layout.pages.size(); ++k) EXPECT_EQ(layout.pages[k].number, static_cast<std::int64_t>(k) + 1);
    if (c.staves == 1 && c.paper == ScorePaper::letter) {
      // On the first page, tops start at 112 and step 78: 112 + 7 × 78 = 658 for the eighth
      // system. Later pages start at the 48 margin, and 48 + 8 × 78 = 672 for the ninth.
      EXPECT_EQ(layout.pages[0].systems.back().staff_tops[0], 658);
      EXPECT_EQ(layout.pages[1].systems.front().staff_tops[0], 48);
      EXPECT_EQ(layout.pages[1].systems.back().staff_tops[0], 672);
    }
    if (c.staves == 2) {
      // With two parts, the second staff sits 63 below the first.
      EXPECT_EQ(layout.pages[0].systems[0].staff_tops, (std::vector<double>{112, 175}));
    }
  }
}

TEST(ScoreLayout, EmptyScores) {
  const ScoreLayout layout = ScoreLayout::make(ScoreDocument{}, ScorePaper::letter, ScoreStyle{});
  ASSERT_EQ(layout.pages.size(), 1u);
  ASSERT_EQ(layout.pages[0].systems.size(), 1u);
  const SystemLayout& s = layout.pages[0].systems[0];
  // With no parts or measures there is still one page with one system, and its x is 48 + 14, the
  // indent for a name of no characters.
  EXPECT_EQ(s.x, 62);
  EXPECT_NEAR(s.width, 25.2, kTolerance);
  EXPECT_TRUE(s.measures.empty());
  EXPECT_EQ(s.staff_tops, std::vector<double>{112});
  EXPECT_TRUE(s.is_first);

  // Parts but no measures: one empty system, indented by the names.
  ScoreDocument parts_only;
  parts_only.parts = {part("Cello"), part("Viola")};
  const ScoreLayout a4 = ScoreLayout::make(parts_only, ScorePaper::a4, ScoreStyle{});
  const SystemLayout& p = a4.pages.at(0).systems.at(0);
  // The indent is 5.6 per name character plus 14; Cello and Viola both have five characters.
  EXPECT_NEAR(p.x, 48 + 5.6 * 5 + 14, kTolerance);
  EXPECT_EQ(p.staff_tops.size(), 2u);
}

TEST(ScoreLayout, NameIndentAndPrefix) {
  struct Case {
    std::string name;
    std::int64_t fifths;
    double x, prefix;
  };
  // Thirty characters would give 182, so 120 is the cap. A combining accent does not count as a
  // character. The prefix is 6 × (4.2 + 1.05 × accidentals + 0.8) when there is a key: -3 gives
  // 48.9 and 7 gives 74.1. Nine fifths count nine accidentals here, even though
  // key_signature_offsets gives only seven places.
  const Case cases[] = {
      {std::string(30, 'x'), 0, 48 + 120, 25.2},   // capped, not 182
      {"e\xCC\x81te\xCC\x81", -3, 48 + 5.6 * 3 + 14, 48.9},  // three characters of five code points
      {"Flute", 7, 48 + 5.6 * 5 + 14, 74.1},
      {"Oboe", 9, 48 + 5.6 * 4 + 14, 6 * (4.2 + 1.05 * 9 + 0.8)},
  };
  for (const Case& c : cases) {
    ScoreDocument doc = quarters_score(30, c.name);
    doc.fifths = c.fifths;
    const ScoreLayout layout = ScoreLayout::make(doc, ScorePaper::letter, ScoreStyle{});
    EXPECT_NEAR(layout.pages[0].systems[0].x, c.x, kTolerance) << c.name;
    // Only the first system is indented; every system has the prefix.
    EXPECT_EQ(layout.pages[0].systems[1].x, 48) << c.name;
    for (const SystemLayout& s : layout.pages[0].systems) {
      EXPECT_NEAR(s.prefix_width, c.prefix, 1e-9);
      if (!s.measures.empty()) {
        EXPECT_NEAR(s.measures[0].x, s.x + c.prefix, 1e-9);
      }
    }
  }
}

TEST(ScoreLayout, Locate) {
  const ScoreLayout layout = ScoreLayout::make(quarters_score(100), ScorePaper::letter, ScoreStyle{});
  ASSERT_GT(layout.pages.size(), 1u);
  const std::size_t last = 99;
  auto found = layout.locate(last);
  ASSERT_TRUE(found);
  // One hundred measures are forced onto several pages so that locate's page index differs from
  // the page number.
  EXPECT_EQ(found->page, layout.pages.size() - 1);  // an index, not the page number
  EXPECT_EQ(found->measure->index, last);
  EXPECT_EQ(found->system, &layout.pages.back().systems.back());
  // An index past the last measure gives an empty result.
  EXPECT_FALSE(layout.locate(100));
  EXPECT_EQ(layout.locate(0)->page, 0u);
}

TEST(ScoreLayout, PositionOfAnOffset) {
  MeasureLayout m;
  m.x = 100;
  // Each onset pairs an offset with an x relative to the measure's x.
  m.onsets = {{0, 10}, {0.25, 30}, {0.5, 60}};
  struct Case {
    double offset;
    double x;
  };
  // Offsets are interpolated linearly between onsets: 0.125 lies halfway from 10 to 30, giving 100
  // + 20, and 0.375 gives 100 + 45. Before the first onset, the value clamps to it; past the last,
  // it holds the last.
  const Case cases[] = {
      {-1, 110},   {0, 110},      {0.125, 120},  {0.25, 130},
      {0.375, 145}, {0.5, 160},   {0.75, 160},
      // Within 1e-9 past an onset: still on the segment that ends there.
      {0.25 + 5e-10, 130 + 20 * 5e-10 / 0.25},
  };
  for (const Case& c : cases) EXPECT_NEAR(m.position_of(c.offset), c.x, 1e-9) << c.offset;
  MeasureLayout bare;
  bare.x = 7;
  // With no onsets, the result is the measure's own x.
  EXPECT_EQ(bare.position_of(0.5), 7);
  MeasureLayout single;
  single.x = 7;
  single.onsets = {{0, 9}};
  EXPECT_EQ(single.position_of(0.5), 16);
}

TEST(StaffGeometry, PositionsAndLedgerLines) {
  // StaffGeometry(top y, space, clef) puts position p at top + (top_position - p) × space / 2, so
  // y(34) = 100 + 4 × 3 = 112.
  const StaffGeometry treble(100, 6, "treble");
  EXPECT_EQ(treble.top_position, 38);
  EXPECT_EQ(treble.y(38), 100);
  EXPECT_EQ(treble.y(34), 112);  // B4 on the middle line
  EXPECT_EQ(treble.middle(), 112);
  EXPECT_EQ(treble.bottom(), 124);
  EXPECT_EQ(StaffGeometry(0, 6, "bass").top_position, 26);
  EXPECT_EQ(StaffGeometry(0, 6, "alto").top_position, 32);
  // Clef names are matched exactly: percussion, empty, and "Bass" all fall back to the treble top
  // position.
  for (const char* clef : {"percussion", "", "Bass", "treble"}) EXPECT_EQ(StaffGeometry(0, 6, clef).top_position, 38) << clef;

  struct Case {
    std::int64_t position;
    std::vector<std::int64_t> lines;
  };
  // The treble staff spans positions 30 to 38. Below it, 28 and 27 both need the line at 28. Above
  // it, 41 needs the line at 40, and 42 needs lines at 40 and 42.
  const Case cases[] = {
      {28, {28}}, {27, {28}}, {29, {}}, {30, {}}, {40, {40}}, {41, {40}}, {42, {40, 42}}, {38, {}}, {39, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(treble.ledger_lines(c.position), c.lines) << c.position;
  // The number of lines is capped, so an extreme position stays bounded.
  EXPECT_EQ(treble.ledger_lines(std::numeric_limits<std::int64_t>::max()).size(),
            static_cast<std::size_t>(StaffGeometry::kMaxLedgerLines));
}

TEST(StaffGeometry, KeySignaturePlaces) {
  struct Case {
    std::int64_t fifths;
    const char* clef;
    std::vector<int> places;
  };
  // Sharps follow 0, 3, -1, 2, 5, 1, 4 and flats follow 4, 1, 5, 2, 6, 3, 7. The count is clamped
  // to seven, including for int64 min, whose negation would overflow. Bass and alto shift the
  // places, while percussion uses the treble places.
  const Case cases[] = {
      {0, "treble", {}},
      {2, "treble", {0, 3}},
      {7, "treble", {0, 3, -1, 2, 5, 1, 4}},
      {9, "treble", {0, 3, -1, 2, 5, 1, 4}},
      {-3, "treble", {4, 1, 5}},
      {-7, "treble", {4, 1, 5, 2, 6, 3, 7}},
      {std::numeric_limits<std::int64_t>::min(), "treble", {4, 1, 5, 2, 6, 3, 7}},
      {1, "bass", {2}},
      {-1, "alto", {5}},
      {1, "percussion", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(StaffGeometry::key_signature_offsets(c.fifths, c.clef), c.places) << c.fifths;
}

// Random scores: every measure is laid out once, in order; measures of a
// system are contiguous; greedy filling never squeezes below 0.82 except a
// lone measure wider than the line; systems stay on their page.
TEST(ScoreLayout, RandomScoresKeepTheFillingRules) {
  // A fixed seed makes every round reproducible.
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    ScoreDocument doc;
    // A count of zero is allowed, so empty scores are covered too.
    const std::size_t count = random() % 40;
    const std::size_t parts = 1 + random() % 4;
    doc.fifths = static_cast<std::int64_t>(random() % 15) - 7;
    for (std::size_t i = 0; i < count; ++i) doc.measures.push_back(measure(static_cast<std::int64_t>(i) + 1, {1, 1}, random() % 5 == 0));
    for (std::size_t k = 0; k < parts; ++k) {
      ScorePart p = part(std::string(1 + random() % 12, 'n'));
      for (std::size_t i = 0; i < count; ++i) {
        std::vector<ScoreElement> v;
        // Between 1 and 64 onsets: some measures are wider than a line.
        const std::int64_t n = 1 + static_cast<std::int64_t>(random() % (random() % 8 == 0 ? 64 : 8));
        for (std::int64_t j = 0; j < n; ++j) v.push_back(note({j, n}, {1, n}, ScoreNoteType::eighth, {pitch(0, 5, random() % 3 == 0 ? 0.5 : 0)}));
        p.measures.push_back(voice(std::move(v)));
      }
      doc.parts.push_back(p);
    }
    const ScorePaper paper = random() % 2 ? ScorePaper::letter : ScorePaper::a4;
    const ScoreStyle style;
    const ScoreLayout layout = ScoreLayout::make(doc, paper, style);
    std::size_t next = 0;
    ASSERT_FALSE(layout.pages.empty());
    for (const PageLayout& page : layout.pages) {
      ASSERT_FALSE(page.systems.empty());
      for (const SystemLayout& s : page.systems) {
        // The available width is recomputed here: paper minus margins, minus the indent (first
        // system only), minus the prefix, and never below 60.
        const double available = std::max(paper.width - 2 * style.margin - (s.is_first ? s.x - style.margin : 0) - s.prefix_width, 60.0);
        double natural = 0;
        double x = s.x + s.prefix_width;
        for (const MeasureLayout& m : s.measures) {
          // Measure indexes must come in order with no gaps, and each measure must start where the
          // previous one ended.
          EXPECT_EQ(m.index, next++);
          EXPECT_NEAR(m.x, x, 1e-6);
          x = m.x + m.width;
          natural += ScoreLayout::natural_measure(m.index, doc, style).width;
        }
        if (s.measures.size() > 1) {
          // A multi-measure system never holds more natural width than fits at a squeeze of 0.82.
          EXPECT_LE(0.82 * natural, available + 1e-9);
        }
        if (!s.measures.empty()) {
          // The system's width ends exactly where its last measure ends.
          EXPECT_NEAR(s.x + s.width, x, 1e-6);
        }
        if (!s.measures.empty() && s.measures.back().index + 1 < count) {
          // Every system except the one holding the final measure is justified to exactly the
          // available width.
          EXPECT_NEAR(s.width - s.prefix_width, available, 1e-6);
        }
      }
    }
    // All measures are laid out once, none dropped.
    EXPECT_EQ(next, count);
  }
}

}  // namespace
}  // namespace tonvel_ui::core::score

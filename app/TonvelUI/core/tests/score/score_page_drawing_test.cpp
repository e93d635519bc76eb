/*
 * Tests how whole pages are drawn: out-of-range pages, title and footer, paper, the
 * current-measure band, barlines, key signatures, tempo texts, clefs and note hit rectangles.
 * quarters builds one to many parts of filled measures, Drawn lays the score out and draws one
 * page, and each test reads back the display list or the renderer's hits. Coordinates are page
 * units on a 612 by 792 page, with y growing downward.
 */
#include <gtest/gtest.h>

#include "score/score_drawing_support.hpp"

namespace tonvel_ui::core::score {
namespace {

using namespace test_support;

// A score of `parts` parts and `count` measures of four quarters.
ScoreDocument quarters(std::size_t count, std::size_t parts = 1, std::string title = "Prelude") {
  ScoreDocument doc;
  doc.title = std::move(title);
  // Only the first measure is built with true as its third argument.
  for (std::size_t i = 0; i < count; ++i) doc.measures.push_back(measure(static_cast<std::int64_t>(i) + 1, {1, 1}, i == 0));
  for (std::size_t k = 0; k < parts; ++k) {
    // The first part is a treble-clef piano, and every other part is a bass-clef cello.
    ScorePart p = part(k == 0 ? "Piano" : "Cello", k == 0 ? "treble" : "bass");
    for (std::size_t i = 0; i < count; ++i) p.measures.push_back(four_quarters());
    doc.parts.push_back(p);
  }
  return doc;
}

TEST(ScorePages, PagesOutsideTheLayoutAreEmpty) {
  const Drawn d(quarters(4));
  const ScoreRenderer r = d.renderer();
  // Page -1 and the page just past the last one both draw nothing.
  EXPECT_TRUE(r.draw(-1, {}).empty());
  EXPECT_TRUE(r.draw(static_cast<std::int64_t>(d.layout.pages.size()), {}).empty());
  EXPECT_TRUE(r.hits(-1).empty());
  // Hits exist only for page 0; pages -1 and 1 give none.
  EXPECT_TRUE(r.hits(1).empty());
  EXPECT_FALSE(r.hits(0).empty());
}

TEST(ScorePages, TitleFooterAndPaper) {
  // One page: the plain title in the footer, and a white page under all.
  const Drawn one(quarters(4));
  const auto footer = run_with(one.list, "Prelude");
  ASSERT_TRUE(footer);
  const auto runs = text_runs(one.list);
  ASSERT_EQ(runs[0].text, "Prelude");  // the title first
  // The title is centred on the page, 306 being half its 612 width, with its baseline 70 from the
  // top.
  EXPECT_TRUE(near(runs[0].at, {306, 48 + 22}));
  EXPECT_EQ(runs[0].font.size, 20);
  EXPECT_EQ(runs[0].font.weight, FontWeight::bold);
  EXPECT_EQ(runs[1].text, "Prelude");
  // The footer sits 24 above the bottom edge, drawn at 0.6 alpha.
  EXPECT_TRUE(near(runs[1].at, {306, 792 - 24}));
  EXPECT_NEAR(runs[1].color.a, 0.6, 1e-12);
  // The paper is the very first op, covering the whole page in white.
  const auto* paper = std::get_if<FillOp>(&one.list.front());
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->shape.rect, (RectF{0, 0, 612, 792}));
  EXPECT_EQ(paper->color, (Rgba{255, 255, 255, 1}));

  // Three pages: "title — n / N"; only the first page has the title; no
  // paper when the options have none.
  ScoreRenderOptions unfilled;
  unfilled.paper.reset();
  // Page index 1 of the three is drawn, so its footer reads 2 / 3.
  const Drawn second(quarters(60, 2), unfilled, true, 1);
  ASSERT_EQ(second.layout.pages.size(), 3u);
  EXPECT_TRUE(run_with(second.list, "Prelude \u2014 2 / 3"));
  // No run holds the bare title, so the title is drawn only on the first page.
  EXPECT_FALSE(run_with(second.list, "Prelude"));
  EXPECT_FALSE(std::holds_alternative<FillOp>(second.list.front()));
  const Drawn untitled(quarters(4, 1, ""));
  // An empty title is still the first text run.
  EXPECT_EQ(text_runs(untitled.list)[0].text, "");  // an empty title still drawn
}

TEST(ScorePages, CurrentMeasureBand) {
  ScoreRenderOptions options;
  options.current_measure = 1;
  const Drawn d(quarters(8, 2), options);
  const MeasureLayout& m = d.measure(1);
  const SystemLayout& s = d.system_of(1);
  const double first = s.staff_tops.front();
  const double last = s.staff_tops.back();
  int bands = 0;
  for (const FillOp& f : filled_rects(d.list)) {
    if (f.color != options.highlight) continue;
    ++bands;
    // The band spans the measure's width, from 1 sp above the first staff to 1 sp below the last;
    // with first 100, last 200 and kSp 10 it starts at 90 and is 160 high, reaching 250.
    EXPECT_EQ(f.shape.rect, (RectF{m.x, first - kSp, m.width, 2 * kSp + last + 4 * kSp - first}));
  }
  EXPECT_EQ(bands, 1);
  // Measure 99 does not exist in an eight-measure score, so no rectangle has the highlight colour.
  options.current_measure = 99;  // not on the page
  const Drawn none(quarters(8, 2), options);
  for (const FillOp& f : filled_rects(none.list)) EXPECT_NE(f.color, options.highlight);
}

TEST(ScorePages, JoiningLineAndFinalBarline) {
  for (std::size_t parts : {1u, 2u}) {
    const Drawn d(quarters(3, parts));
    const SystemLayout& s = d.layout.pages[0].systems[0];
    const double first = s.staff_tops.front();
    const double last = s.staff_tops.back();
    // The joining line at the system's left edge appears only when there are two staves.
    EXPECT_EQ(has_segment(d.list, {s.x, first}, {s.x, last + 4 * kSp}), parts == 2) << parts;
    const MeasureLayout& end = s.measures.back();
    const double right = end.x + end.width;
    for (double top : s.staff_tops) {
      EXPECT_TRUE(has_segment(d.list, {right - 0.55 * kSp, top}, {right - 0.55 * kSp, top + 4 * kSp}));
      EXPECT_FALSE(has_segment(d.list, {right, top}, {right, top + 4 * kSp}));
      const auto rects = filled_rects(d.list);
      EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const FillOp& f) {
        return f.shape.rect == RectF{right - 0.3 * kSp, top, 0.3 * kSp, 4 * kSp};
      }));
      // An inner measure ends in a plain line at its edge.
      const MeasureLayout& inner = s.measures.front();
      EXPECT_TRUE(has_segment(d.list, {inner.x + inner.width, top}, {inner.x + inner.width, top + 4 * kSp}));
    }
  }
}

// The key signature's flats by their stems, per staff.
TEST(ScorePages, KeySignatures) {
  struct Case {
    std::int64_t fifths;
    const char* clef;
    std::vector<int> places;
  };
  // places are half-spaces below the top line for each flat in order; a percussion staff gets none
  // even with three flats.
  const Case cases[] = {
      {0, "treble", {}}, {-3, "treble", {4, 1, 5}}, {-3, "bass", {6, 3, 7}}, {-3, "percussion", {}},
  };
  for (const Case& c : cases) {
    ScoreDocument doc = quarters(2);
    doc.fifths = c.fifths;
    doc.parts[0].clef = c.clef;
    const Drawn d(doc);
    const SystemLayout& s = d.layout.pages[0].systems[0];
    const double top = s.staff_tops[0];
    int flats = 0;
    for (const Segment& seg : stroked_segments(d.list)) {
      // A flat is found by its 2.3 sp stem lying within the system's prefix.
      if (near(seg.b.y - seg.a.y, 2.3 * kSp) && seg.a.x < s.x + s.prefix_width) ++flats;
    }
    EXPECT_EQ(flats, static_cast<int>(c.places.size())) << c.fifths << c.clef;
    for (std::size_t k = 0; k < c.places.size(); ++k) {
      // The k-th flat is centred at 3.9 sp + 1.05 sp × k + 0.5 sp from the system's x, and its
      // stem stands 0.3 sp left of that, from 1.75 sp above its place to 0.55 sp below; k = 1 at
      // place 1 puts the centre at 5.45 sp and y at half a space below the top.
      const double x = s.x + 3.9 * kSp + 1.05 * kSp * static_cast<double>(k) + 0.5 * kSp;
      const double y = top + kSp * c.places[k] / 2;
      EXPECT_TRUE(has_segment(d.list, {x - 0.3 * kSp, y - 1.75 * kSp}, {x - 0.3 * kSp, y + 0.55 * kSp})) << k;
    }
  }
}

TEST(ScorePages, TempoTexts) {
  struct Case {
    double bpm;
    Ratio unit;
    const char* text;
  };
  // Quarter and eighth units and their dotted forms use note symbols, a half note is spelled out,
  // and any other unit is shown as its unreduced fraction; near-whole tempos print whole, while
  // 99.96 prints as 100.0.
  const Case cases[] = {
      {120, {1, 4}, "\u2669 = 120"},        {60, {1, 2}, "half note = 60"},   {96.5, {3, 8}, "\u2669. = 96.5"},
      {72, {1, 8}, "\u266A = 72"},          {50, {3, 16}, "\u266A. = 50"},    {80, {2, 8}, "2/8 = 80"},
      {80, {3, 4}, "3/4 = 80"},             {120.0000000001, {1, 4}, "\u2669 = 120"}, {99.96, {1, 4}, "\u2669 = 100.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreRenderer::tempo_text({c.bpm, c.unit}), c.text);

  // Only a measure's first mark is shown, once above the first staff.
  ScoreDocument doc = quarters(2, 2);
  // Two marks in one measure, across two parts, still yield a single text.
  doc.measures[0].tempos = {{120, {1, 4}}, {60, {1, 4}}};
  const Drawn d(doc);
  const auto runs = text_runs(d.list);
  EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const AnchoredTextOp& r) { return r.text == "\u2669 = 120"; }), 1);
  EXPECT_FALSE(run_with(d.list, "\u2669 = 60"));
  const MeasureLayout& m = d.measure(0);
  // The mark sits 1 sp left of the first onset and 2.6 sp above the first staff's top.
  EXPECT_TRUE(near(run_with(d.list, "\u2669 = 120")->at,
                   {m.x + m.onsets[0].x - kSp, d.system_of(0).staff_tops[0] - 2.6 * kSp}));
}

TEST(ScorePages, Clefs) {
  struct Case {
    const char* clef;
    bool glyphs;
    const char* text;
    double dx, baseline;  // in staff spaces from x and from the top line
  };
  // Clef names are matched by case, so "Bass" falls back to the treble glyph; without glyphs the
  // letters G, F and C are drawn in serif.
  const Case cases[] = {
      {"treble", true, "\U0001D11E", -0.3, 4.75}, {"bass", true, "\U0001D122", 0, 3.05},
      {"alto", true, "\U0001D121", 0, 4},         {"Bass", true, "\U0001D11E", -0.3, 4.75},
      {"treble", false, "G", 0, 3.4},             {"bass", false, "F", 0, 2},
      {"alto", false, "C", 0, 3},
  };
  for (const Case& c : cases) {
    ScoreDocument doc = quarters(1);
    doc.parts[0].clef = c.clef;
    const Drawn d(doc, {}, c.glyphs);
    const SystemLayout& s = d.layout.pages[0].systems[0];
    const auto run = run_with(d.list, c.text);
    ASSERT_TRUE(run) << c.clef << c.glyphs;
    EXPECT_TRUE(near(run->at, {s.x + 0.6 * kSp + c.dx * kSp, s.staff_tops[0] + c.baseline * kSp})) << c.clef;
    EXPECT_EQ(run->font.design, c.glyphs ? FontDesign::musicSymbols : FontDesign::serif);
  }
  // Percussion: two bars, no glyph and no letter.
  ScoreDocument drums = quarters(1);
  drums.parts[0].clef = "percussion";
  const Drawn d(drums);
  const SystemLayout& s = d.layout.pages[0].systems[0];
  const auto rects = filled_rects(d.list);
  for (double dx : {0.5, 1.3}) {
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const FillOp& f) {
      // Percussion draws two bars 0.45 sp wide and 2 sp high, starting 1 sp below the top line, at
      // 0.5 and 1.3 sp past the clef's x.
      return f.shape.rect == RectF{s.x + 0.6 * kSp + dx * kSp, s.staff_tops[0] + kSp, 0.45 * kSp, 2 * kSp};
    }));
  }
}

TEST(ScorePages, Hits) {
  ScoreDocument doc = one_measure({{rest({0, 1}, {1, 4}, ScoreNoteType::quarter),
                                    note({1, 4}, {3, 4}, ScoreNoteType::half, {pitch(0, 4, 0, 1), pitch(1, 4, 0, 2), pitch(4, 4, 0, 3)})}});
  // The second part is a copy of the first whose chord is replaced by one note with id 9, so the
  // page holds four hits.
  doc.parts.push_back(doc.parts[0]);
  doc.parts[1].measures[0].voices[0][1].pitches = {pitch(0, 5, 0, 9)};
  const Drawn d(doc);
  const auto hits = d.renderer().hits(0);
  ASSERT_EQ(hits.size(), 4u);
  const double x = d.x(0, {1, 4});
  const StaffGeometry staff = d.staff(0, 0);
  std::uint64_t id = 1;
  for (std::size_t k = 0; k < 3; ++k) {
    const double y = staff.y(doc.parts[0].measures[0].voices[0][1].pitches[k].position());
    // The chord's x for the displaced D4 too.
    EXPECT_EQ(hits[k].rect, (RectF{x - 0.64 * kSp - 1, y - 0.5 * kSp - 1, 1.28 * kSp + 2, kSp + 2}));
    EXPECT_EQ(hits[k].note_id, id++);
  }
  EXPECT_EQ(hits[3].note_id, 9u);  // the second part after the first

  // A rectangle holds its minimum edges, not its maximum ones.
  const RectF r{10, 20, 5, 5};
  // Containment is half-open: x 15 or y 25 lies outside a rectangle from 10 to 15 and 20 to 25.
  EXPECT_TRUE(contains(r, {10, 20}));
  EXPECT_FALSE(contains(r, {15, 22}));
  EXPECT_FALSE(contains(r, {12, 25}));
  EXPECT_TRUE(contains(r, {14.999, 24.999}));
}

}  // namespace
}  // namespace tonvel_ui::core::score

/*
 * Tests the page-list helpers beside the score view: where the playhead lands for a timeline
 * position, which note a zoomed click hits, the accessible page texts, the workspace bar and
 * export texts, and file names suggested from titles. The helpers take a ScoreDocument with its
 * ScoreLayout, or plain values, and return places, ids or strings.
 */
#include "tonvel_ui/core/score/score_pages.hpp"

#include <gtest/gtest.h>

#include "score/score_builders.hpp"
#include "tonvel_ui/core/file_names.hpp"
#include "tonvel_ui/core/score/score_workspace_texts.hpp"

namespace tonvel_ui::core::score {
namespace {

using namespace test_support;

ScoreDocument piano_and_cello_quarters(std::size_t count) {
  ScoreDocument doc;
  // Measures are numbered from 9, so a measure index i reads as i + 9 in texts.
  for (std::size_t i = 0; i < count; ++i) doc.measures.push_back(measure(static_cast<std::int64_t>(i) + 9));
  ScorePart piano = part("Piano");
  ScorePart cello = part("Cello", "bass");
  for (std::size_t i = 0; i < count; ++i) {
    piano.measures.push_back(four_quarters());
    cello.measures.push_back(four_quarters());
  }
  doc.parts = {piano, cello};
  return doc;
}

std::vector<tonvel_bridge::TimelineBar> bars(std::size_t count, double seconds) {
  std::vector<tonvel_bridge::TimelineBar> out(count);
  for (std::size_t k = 0; k < count; ++k) {
    out[k].number = static_cast<std::int64_t>(k) + 1;
    // Bar k starts at 1 + seconds × k, so with 2 s bars, bar 2 starts at 5 s.
    out[k].at_sec = 1 + seconds * static_cast<double>(k);  // the first bar starts at 1 s
  }
  return out;
}

TEST(ScorePageList, PlayheadPlace) {
  const ScoreDocument score = piano_and_cello_quarters(40);
  const ScoreLayout layout = ScoreLayout::make(score, ScorePaper::letter, ScoreStyle{});
  const auto timeline = bars(50, 2);
  struct Case {
    const char* what;
    double position;
    bool playing;
    std::optional<std::size_t> measure;
  };
  // Playing before the first bar gives measure 0 but stopped gives none; 12.5 s lies in bar 5,
  // which starts at 11 s; 1e-10 short of a bar counts as on it but 1e-8 does not; and bar 45 has a
  // timeline entry but lies past the 40 measures.
  const Case cases[] = {
      {"stopped at the start", 0, false, std::nullopt},
      {"playing from the start, before the first bar", 0, true, 0},
      {"exactly at a bar", 5, true, 2},
      {"a hair before it", 5 - 1e-8, true, 1},
      {"within the tolerance", 5 - 1e-10, true, 2},
      {"paused at 12.5 s", 12.5, false, 5},
      {"past the score's last measure", 1 + 2 * 45, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const PlayheadPlace place = playhead_place(timeline, c.position, c.playing, score, layout);
    EXPECT_EQ(place.measure, c.measure) << c.what;
    if (c.measure) {
      EXPECT_EQ(place.page, layout.locate(*c.measure)->page) << c.what;
    } else {
      EXPECT_FALSE(place.page) << c.what;
    }
  }
  // An empty timeline gives the default place.
  EXPECT_EQ(playhead_place({}, 3, true, score, layout), PlayheadPlace{});
  // A measure that is not laid out keeps its index but has no page.
  ScoreLayout cut = layout;
  cut.pages.pop_back();
  // At 79 s the playhead is in bar 39, whose page was removed from this layout.
  const PlayheadPlace late = playhead_place(timeline, 1 + 2 * 39, true, score, cut);
  EXPECT_EQ(late.measure, 39u);
  EXPECT_FALSE(late.page);
}

TEST(ScorePageList, HitAtZoom) {
  const std::vector<ScoreNoteHit> hits{{{140, 190, 20, 20}, 1}, {{145, 195, 20, 20}, 2}};
  // A US Letter page at zoom 2: (300, 400) is tested at (150, 200).
  EXPECT_EQ(hit_note(hits, {300, 400}, 2), 1u);  // the earlier of two overlapping
  EXPECT_EQ(hit_note(hits, {2 * 162, 2 * 212}, 2), 2u);
  EXPECT_EQ(hit_note(hits, {2 * 160, 2 * 200}, 2), 2u);  // 160 is the first one's maximum edge
  EXPECT_EQ(hit_note(hits, {10, 10}, 2), std::nullopt);
  // A zoom of 0 finds no note.
  EXPECT_EQ(hit_note(hits, {300, 400}, 0), std::nullopt);
}

TEST(ScorePageList, AccessibleTexts) {
  // The page index is zero-based, so index 1 of 3 reads as page 2.
  EXPECT_EQ(page_label(1, 3), "Score page 2 of 3");
  const ScoreDocument score = piano_and_cello_quarters(30);
  const ScoreLayout layout = ScoreLayout::make(score, ScorePaper::letter, ScoreStyle{});
  ASSERT_GE(layout.pages.size(), 2u);
  const auto& first_page = layout.pages[1].systems.front().measures.front();
  const auto& last_page = layout.pages[1].systems.back().measures.back();
  // The description gives the page's first and last measure numbers, then the part names joined by
  // commas.
  EXPECT_EQ(page_description(score, layout, 1), "measures " + std::to_string(first_page.index + 9) + " to " +
                                                    std::to_string(last_page.index + 9) + ", Piano, Cello");
  const ScoreLayout empty = ScoreLayout::make(ScoreDocument{}, ScorePaper::letter, ScoreStyle{});
  EXPECT_EQ(page_description(ScoreDocument{}, empty, 0), "empty");
}

TEST(ScoreWorkspaceTexts, BarAndExports) {
  EXPECT_EQ(summary_text(2, 16, 3), "2 parts \u00B7 16 measures \u00B7 3 pages");
  EXPECT_EQ(warnings_label(2), "2 approximation(s)");
  EXPECT_EQ(bullet("x"), "\u2022 x");
  EXPECT_EQ(pdf_written_text(3), "PDF written: 3 page(s)");
  EXPECT_EQ(exported_text("song.mid", {}), "Exported song.mid");
  EXPECT_EQ(exported_text("song.mid", {"a", "b"}), "Exported with 2 approximation(s): a; b");
  struct Zoom {
    double zoom;
    const char* readout;
  };
  // 0.999 reads as 99 %, so the percentage is not rounded up.
  for (const Zoom& z : {Zoom{1.25, "125 %"}, Zoom{0.5, "50 %"}, Zoom{0.999, "99 %"}, Zoom{0.42, "42 %"}, Zoom{3, "300 %"}}) {
    EXPECT_EQ(zoom_readout(z.zoom), z.readout);
  }
  EXPECT_EQ(zoom_accessible_value(1.25), "125 percent");
  // Every handled item becomes a bullet line starting with the bullet and a space.
  for (const char* item : kHandled) EXPECT_EQ(bullet(item).rfind("\u2022 ", 0), 0u);
}

TEST(FileNames, ProposedFromTitles) {
  struct Case {
    std::string title;
    const char* extension;
    const char* name;
  };
  const Case cases[] = {
      {"Prelude", "pdf", "Prelude.pdf"},
      {"a/b", "pdf", "a-b.pdf"},
      {"../../etc/x", "mid", "-.-..-etc-x.mid"},
      {".x", "pdf", "-x.pdf"},
      {std::string("a\0b", 3), "musicxml", "a-b.musicxml"},
  };
  for (const Case& c : cases) EXPECT_EQ(suggested_file_name(c.title, c.extension), c.name) << c.title;
}

}  // namespace
}  // namespace tonvel_ui::core::score

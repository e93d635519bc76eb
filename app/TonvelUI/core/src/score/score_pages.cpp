/*
 * Page-level helpers for the score view. playhead_place maps a time in seconds to a measure by
 * bisecting the bar start times, then asks ScoreLayout::locate which page holds that measure.
 * hit_note tests a point against note rectangles such as those from ScoreRenderer::hits. The
 * remaining functions give a page's accessible label and description and its drop-shadow fill.
 */
#include "tonvel_ui/core/score/score_pages.hpp"

#include <cmath>

namespace tonvel_ui::core::score {

PlayheadPlace playhead_place(const std::vector<tonvel_bridge::TimelineBar>& bars, double position, bool playing,
                             const ScoreDocument& score, const ScoreLayout& layout) {
  PlayheadPlace place;
  // A stopped playhead at zero, a negative position or NaN yields an empty place.
  if (!playing && !(position > 0)) return place;
  if (bars.empty()) return place;
  // The bars that have started, by bisection: a tick costs a logarithm of
  // the piece's length.
  std::size_t lo = 0;
  std::size_t hi = bars.size();
  // The bisection needs the bars sorted by at_sec. lo ends as the count of bars starting at or
  // before the position.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (bars[mid].at_sec <= position + 1e-9) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // Example: bars at 0, 2 and 4 seconds with position 3 give lo = 2, so measure 1. A position
  // before the first bar gives lo = 0, which is clamped to measure 0. Bar indices are taken as
  // measure indices.
  const std::size_t measure = std::max<std::size_t>(lo, 1) - 1;
  if (measure >= score.measures.size()) return place;
  place.measure = measure;
  if (auto located = layout.locate(measure)) place.page = located->page;
  return place;
}

std::optional<std::uint64_t> hit_note(const std::vector<ScoreNoteHit>& hits, PointF point, double zoom) {
  // Zero, negative, NaN or infinite zoom matches nothing, which also avoids dividing by it.
  if (!(zoom > 0) || !std::isfinite(zoom)) return std::nullopt;
  const PointF on_page{point.x / zoom, point.y / zoom};
  // The point is tested in page coordinates, and the first rectangle in list order that contains
  // it wins.
  for (const ScoreNoteHit& hit : hits) {
    if (contains(hit.rect, on_page)) return hit.note_id;
  }
  return std::nullopt;
}

std::string page_label(std::size_t page, std::size_t count) {
  // The page index is zero-based and is shown from 1.
  return "Score page " + std::to_string(page + 1) + " of " + std::to_string(count);
}

std::string page_description(const ScoreDocument& score, const ScoreLayout& layout, std::size_t page) {
  // The first and last measures are found across all systems of the page. A page index out of
  // range, or a page without measures, is described as "empty".
  if (page >= layout.pages.size()) return "empty";
  const MeasureLayout* first = nullptr;
  const MeasureLayout* last = nullptr;
  for (const SystemLayout& system : layout.pages[page].systems) {
    for (const MeasureLayout& m : system.measures) {
      if (!first) first = &m;
      last = &m;
    }
  }
  if (!first) return "empty";
  auto number = [&](const MeasureLayout* m) {
    return m->index < score.measures.size() ? std::to_string(score.measures[m->index].number) : std::string("?");
  };
  std::string text = "measures " + number(first) + " to " + number(last);
  for (const ScorePart& part : score.parts) text += ", " + part.name;
  return text;
}

tonvel_design::core::FillOp page_shadow(const RectF& page) {
  return tonvel_design::core::FillOp{{{page.x, page.y + 2, page.w, page.h}}, Rgba{0, 0, 0, 0.35}, 6};
}

}  // namespace tonvel_ui::core::score

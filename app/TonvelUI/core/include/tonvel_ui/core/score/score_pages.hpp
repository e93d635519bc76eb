#pragma once
// The rules of the score's page list: which measure and page the playhead
// is in, which note a click on a page hits, and the accessible texts of a
// page.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::core::score {

struct PlayheadPlace {
  // Index into ScoreDocument::measures.
  std::optional<std::size_t> measure;
  // 0-based index into the layout's pages.
  std::optional<std::size_t> page;

  bool operator==(const PlayheadPlace&) const = default;
};

// Where the playhead is: none while stopped at the start (not playing and
// at or before 0 s), without bars, or past the score's last measure;
// otherwise the bar that has started at the position (1e-9 s early counts;
// before the first bar, bar 0), and the page it is laid out on.
PlayheadPlace playhead_place(const std::vector<tonvel_bridge::TimelineBar>& bars, double position, bool playing,
                             const ScoreDocument& score, const ScoreLayout& layout);

// The note of the first hit rectangle holding the point of a page shown at
// `zoom` (the point in the shown page's own coordinates).
std::optional<std::uint64_t> hit_note(const std::vector<ScoreNoteHit>& hits, PointF point, double zoom);

// "Score page 2 of 3".
std::string page_label(std::size_t page, std::size_t count);
// "measures 9 to 16, Piano, Cello", or "empty" for a page without measures.
std::string page_description(const ScoreDocument& score, const ScoreLayout& layout, std::size_t page);

// The page list's geometry, in points of the shown page: the room around
// the pages and between them, and each page's shadow.
inline constexpr double kPagesInset = 20;
inline constexpr double kPageSpacing = 18;
// The shadow under a page of that size: black at 0.35, blurred over 6
// points, 2 points lower.
tonvel_design::core::FillOp page_shadow(const RectF& page);

inline constexpr const char* kPageHelp = "Click a note to select it; double-click to show the code that produced it";

}  // namespace tonvel_ui::core::score

#pragma once
// A score laid out on pages: each measure gets a width from its rhythm (the
// onsets of every part and voice together, so simultaneous notes line up),
// measures fill systems greedily and are justified to the line, systems
// fill pages. Pure arithmetic on values: coordinates are page points, origin
// at the paper's top-left corner, y downwards; offsets are whole notes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tonvel_ui/core/score/score_document.hpp"
#include "tonvel_ui/core/score/score_style.hpp"

namespace tonvel_ui::core::score {

struct OnsetPosition {
  // Whole notes from the start of the measure.
  double offset = 0;
  // Points from the measure's left edge.
  double x = 0;

  bool operator==(const OnsetPosition&) const = default;
};

struct MeasureLayout {
  // Index into ScoreDocument::measures.
  std::size_t index = 0;
  // Page x of the left edge (0 in a natural measure).
  double x = 0;
  double width = 0;
  // Offsets strictly ascending.
  std::vector<OnsetPosition> onsets;
  bool shows_time_signature = false;

  // The page x of an event at `offset` whole notes: on the onsets, or
  // between the two around it; the first onset's x before it, the last's
  // after it.
  double position_of(double offset) const;

  bool operator==(const MeasureLayout&) const = default;
};

struct SystemLayout {
  // Page y of the top line of each staff.
  std::vector<double> staff_tops;
  // Where the system starts: the margin, plus the name indent on the first.
  double x = 0;
  // From x to the right edge of the last measure.
  double width = 0;
  // Room for the clef and key signature at the start of every system.
  double prefix_width = 0;
  std::vector<MeasureLayout> measures;
  bool is_first = false;

  bool operator==(const SystemLayout&) const = default;
};

struct PageLayout {
  // 1 for the first page.
  std::int64_t number = 1;
  std::vector<SystemLayout> systems;

  bool operator==(const PageLayout&) const = default;
};

struct ScoreLayout {
  ScorePaper paper = ScorePaper::letter;
  ScoreStyle style;
  std::vector<PageLayout> pages;

  // Never fails: at least one page with one system, even for no measures.
  static ScoreLayout make(const ScoreDocument& score, const ScorePaper& paper, const ScoreStyle& style);
  // The unjustified layout of measure `index` (a valid index), at x 0.
  static MeasureLayout natural_measure(std::size_t index, const ScoreDocument& score, const ScoreStyle& style);

  struct Located {
    // 0-based index into `pages`.
    std::size_t page = 0;
    const SystemLayout* system = nullptr;
    const MeasureLayout* measure = nullptr;
  };
  // Where measure `index` was laid out first; none when it was not.
  std::optional<Located> locate(std::size_t index) const;

  bool operator==(const ScoreLayout&) const = default;
};

}  // namespace tonvel_ui::core::score

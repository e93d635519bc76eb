#pragma once
// A score drawn for the renderer's tests: the document, its US Letter
// layout and the list of its first page, with the positions the tests
// compare against.

#include <optional>

#include "score/score_builders.hpp"
#include "score/score_display_support.hpp"
#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::core::score::test_support {

inline constexpr double kSp = 6;

struct Drawn {
  ScoreDocument score;
  ScoreLayout layout;
  DisplayList list;

  explicit Drawn(ScoreDocument doc, ScoreRenderOptions options = {}, bool glyphs = true, std::int64_t page = 0)
      : score(std::move(doc)), layout(ScoreLayout::make(score, ScorePaper::letter, ScoreStyle{})) {
    list = renderer(glyphs).draw(page, options);
  }

  ScoreRenderer renderer(bool glyphs = true) const {
    return ScoreRenderer(score, layout, [glyphs](char32_t) { return glyphs; });
  }
  const MeasureLayout& measure(std::size_t index) const { return *layout.locate(index)->measure; }
  const SystemLayout& system_of(std::size_t index) const { return *layout.locate(index)->system; }
  StaffGeometry staff(std::size_t measure_index, std::size_t part) const {
    return renderer().geometry(system_of(measure_index), part);
  }
  // The x of an element at `offset` in measure `index`.
  double x(std::size_t index, Ratio offset) const { return measure(index).position_of(offset.value()); }
};

// One treble part "A" of one 4/4 measure holding the given voices.
inline ScoreDocument one_measure(std::vector<std::vector<ScoreElement>> voices, std::string clef = "treble") {
  ScoreDocument doc;
  doc.title = "T";
  doc.measures = {measure(1)};
  ScorePart p = part("A", std::move(clef));
  p.measures.push_back(ScorePartMeasure{std::move(voices)});
  doc.parts = {p};
  return doc;
}

// Note heads (ellipses as wide as a head) and dots (as wide as a dot).
inline std::vector<Ellipse> heads(const DisplayList& list) {
  std::vector<Ellipse> out;
  for (const Ellipse& e : filled_ellipses(list)) {
    if (e.axis > 1.2 * kSp) out.push_back(e);
  }
  return out;
}

inline std::vector<Ellipse> dots(const DisplayList& list) {
  std::vector<Ellipse> out;
  for (const Ellipse& e : filled_ellipses(list)) {
    if (near(e.axis, 0.34 * kSp, 1e-6)) out.push_back(e);
  }
  return out;
}

}  // namespace tonvel_ui::core::score::test_support

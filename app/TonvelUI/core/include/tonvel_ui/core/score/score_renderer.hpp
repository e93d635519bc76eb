#pragma once
// The engraved score as pictures: each laid-out page becomes a display list
// (staves, clefs, key and time signatures, barlines, numbers and tempo
// marks, the current-measure band, and every measure's notes, rests, beams,
// ties and tuplets), which the page view replays on screen and the PDF
// export replays on each PDF page; and each page's note heads become hit
// rectangles for clicks.
//
// Coordinates are page points, origin at the paper's top-left corner, y
// downwards; sp below is one staff space of the layout's style. Texts are
// text runs on their baselines in the serif face; clefs are glyphs of the
// music-symbol face where it holds them, letters otherwise. Everything else
// is drawn as vector paths, so no music font is needed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/score/score_document.hpp"
#include "tonvel_ui/core/score/score_layout.hpp"
#include "tonvel_ui/core/score/staff_geometry.hpp"

namespace tonvel_ui::core::score {

using tonvel_design::core::DisplayList;
using tonvel_design::core::PointF;
using tonvel_design::core::RectF;
using tonvel_design::core::Rgba;

struct ScoreRenderOptions {
  // Everything drawn: lines, glyphs, heads, texts.
  Rgba ink{0, 0, 0, 1};
  // Fills the whole page first when present.
  std::optional<Rgba> paper = Rgba{255, 255, 255, 1};
  // The current measure's band: sRGB (0.36, 0.28, 0.88) at 0.13.
  Rgba highlight{92, 71, 224, 0.13};
  // The selected note's head: sRGB (0.76, 0.22, 0.6).
  Rgba selection{194, 56, 153, 1};
  // Index into ScoreDocument::measures.
  std::optional<std::size_t> current_measure;
  std::optional<std::uint64_t> selected_note;
};

// The clickable box of one note head: 1.28 sp by 1 sp around the note's
// centre, one point larger on every side.
struct ScoreNoteHit {
  RectF rect;
  std::uint64_t note_id = 0;

  bool operator==(const ScoreNoteHit&) const = default;
};

// Whether the point lies in the rectangle: its minimum edges belong to it,
// its maximum edges do not.
bool contains(const RectF& rect, PointF point);

// Whether the music-symbol face can draw a character (a clef).
using GlyphCheck = std::function<bool(char32_t)>;

class ScoreCanvas;

class ScoreRenderer {
 public:
  // One stem: its x, the y of its end at the heads and of its free end.
  struct Stem {
    double x = 0;
    double start = 0;
    double end = 0;
    bool up = false;

    bool operator==(const Stem&) const = default;
  };

  // Both are borrowed and must outlive the renderer; the layout must be
  // made from this document.
  ScoreRenderer(const ScoreDocument& score, const ScoreLayout& layout, GlyphCheck has_symbol);

  // The list of page `page` (0-based); empty for an index outside the layout.
  DisplayList draw(std::int64_t page, const ScoreRenderOptions& options) const;
  // Every note head of the page in system, part, measure, voice, element
  // and pitch order; none for an index outside the layout.
  std::vector<ScoreNoteHit> hits(std::int64_t page) const;

  // The staff of part `part` in a system.
  StaffGeometry geometry(const SystemLayout& system, std::size_t part) const;
  // The stem an element would have at x, unbeamed.
  Stem stem(const ScoreElement& element, double x, const StaffGeometry& staff) const;
  // "♩ = 120", "half note = 60", "♩. = 96.5", "3/4 = 80".
  static std::string tempo_text(const ScoreTempo& tempo);

  const ScoreDocument& score() const { return score_; }
  const ScoreLayout& layout() const { return layout_; }

  // An accidental sign of `alter` semitones centred at (x, y), in the
  // canvas's current colours; the key signatures use it too.
  void draw_accidental(double alter, double x, double y, ScoreCanvas& c) const;

 private:
  double sp() const { return layout_.style.staff_space; }

  void draw_system(const SystemLayout& system, ScoreCanvas& c, const ScoreRenderOptions& options) const;
  void draw_clef(const std::string& clef, const StaffGeometry& staff, double x, ScoreCanvas& c) const;
  void draw_time_signature(const ScoreMeasure& measure, const StaffGeometry& staff, double x, ScoreCanvas& c) const;

  // The contents of one part in one measure: voices, rests, beams, chords,
  // ties and tuplets.
  void draw_part_measure(const ScorePartMeasure& contents, const MeasureLayout& measure, const SystemLayout& system,
                         const StaffGeometry& staff, ScoreCanvas& c, const ScoreRenderOptions& options) const;
  double element_x(const ScoreElement& element, const MeasureLayout& measure) const;
  void draw_beams(const std::vector<ScoreElement>& voice, const MeasureLayout& measure, const StaffGeometry& staff,
                  std::vector<std::optional<Stem>>& stems, ScoreCanvas& c) const;
  void draw_beam_group(const std::vector<ScoreElement>& voice, std::size_t first, std::size_t last,
                       const MeasureLayout& measure, const StaffGeometry& staff,
                       std::vector<std::optional<Stem>>& stems, ScoreCanvas& c) const;
  void draw_rest(const ScoreElement& rest, double x, double y, ScoreCanvas& c) const;
  void draw_ties(const std::vector<ScoreElement>& voice, std::size_t index, double x, const MeasureLayout& measure,
                 const SystemLayout& system, const StaffGeometry& staff, ScoreCanvas& c) const;
  void draw_tie(double from, double to, double y, double direction, ScoreCanvas& c) const;
  void draw_tuplets(const std::vector<ScoreElement>& voice, const MeasureLayout& measure, const StaffGeometry& staff,
                    const std::vector<std::optional<Stem>>& stems, ScoreCanvas& c) const;

  // One note or chord: ledger lines, heads, accidentals, dots, stem, flags,
  // articulation.
  void draw_chord(const ScoreElement& chord, double x, const std::optional<Stem>& beamed, const StaffGeometry& staff,
                  ScoreCanvas& c, const ScoreRenderOptions& options) const;
  void draw_articulation(const ScoreElement& chord, double x, const std::optional<Stem>& beamed,
                         const StaffGeometry& staff, ScoreCanvas& c) const;

  const ScoreDocument& score_;
  const ScoreLayout& layout_;
  GlyphCheck has_symbol_;
};

}  // namespace tonvel_ui::core::score

/*
 * Draws one page of a laid-out score into a display list and reports where its note heads sit for
 * hit tests. draw paints the optional paper, the title on page 0 and the footer, then hands each
 * system to draw_system. draw_system lays the current-measure band, staff lines, clefs, key
 * signatures, part names, barlines, the system's first measure number and tempos, then passes each
 * measure of each part to draw_part_measure. geometry supplies each part's staff top in a system,
 * and hits rebuilds head rectangles from the same layout positions.
 */
#include "tonvel_ui/core/score/score_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "score/score_canvas.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_ui::core::score {
namespace {

// The fixed point sizes of the page's texts (they do not grow with the
// staff space).
constexpr double kTitleSize = 20;
constexpr double kFooterSize = 8;
constexpr double kPartNameSize = 10;
constexpr double kMeasureNumberSize = 8;
constexpr double kTempoSize = 10;
// The footer's ink is this transparent.
constexpr double kFooterOpacity = 0.6;

// The clef glyphs of the music-symbol face.
constexpr char32_t kGClef = 0x1D11E;
constexpr char32_t kCClef = 0x1D121;
constexpr char32_t kFClef = 0x1D122;

// A glyph of the music-symbol face as the UTF-8 text a text run carries.
std::string glyph_text(char32_t c) {
  std::string out;
  tonvel_base::append_utf8(out, c);
  return out;
}

}  // namespace

// Half-open: the left and top edges are inside, the right and bottom edges are not, so a
// zero-width or zero-height rectangle contains nothing.
bool contains(const RectF& rect, PointF point) {
  return point.x >= rect.x && point.x < rect.x + rect.w && point.y >= rect.y && point.y < rect.y + rect.h;
}

ScoreRenderer::ScoreRenderer(const ScoreDocument& score, const ScoreLayout& layout, GlyphCheck has_symbol)
    : score_(score), layout_(layout), has_symbol_(std::move(has_symbol)) {}

// A part beyond the system's staff tops reuses the last top, and a system without tops uses 0. A
// part index past the score's parts gets an empty clef string.
StaffGeometry ScoreRenderer::geometry(const SystemLayout& system, std::size_t part) const {
  const double top = system.staff_tops.empty()             ? 0
                     : part < system.staff_tops.size() ? system.staff_tops[part]
                                                           : system.staff_tops.back();
  return StaffGeometry(top, sp(), part < score_.parts.size() ? score_.parts[part].clef : std::string());
}

DisplayList ScoreRenderer::draw(std::int64_t page, const ScoreRenderOptions& options) const {
  DisplayList list;
  // A page out of range yields an empty list.
  if (page < 0 || static_cast<std::size_t>(page) >= layout_.pages.size()) return list;
  ScoreCanvas c(list);
  const ScorePaper& paper = layout_.paper;
  if (options.paper) {
    c.fill = *options.paper;
    c.fill_rect(0, 0, paper.width, paper.height);
  }
  c.fill = options.ink;
  c.stroke = options.ink;
  const double margin = layout_.style.margin;
  // The title on the first page, even when it is empty.
  if (page == 0) {
    c.text(score_.title, kTitleSize, FontWeight::bold, false, options.ink, {paper.width / 2, margin + 22}, TextAnchor::baselineCentre);
  }
  std::string footer = score_.title;
  // A single-page score's footer is the title alone. Otherwise it adds "n / total" using the
  // page's stored number.
  if (layout_.pages.size() >= 2) {
    footer += " \u2014 " + std::to_string(layout_.pages[static_cast<std::size_t>(page)].number) + " / " +
              std::to_string(layout_.pages.size());
  }
  c.text(std::move(footer), kFooterSize, FontWeight::regular, false,
         tonvel_design::core::with_opacity(options.ink, kFooterOpacity), {paper.width / 2, paper.height - margin / 2}, TextAnchor::baselineCentre);
  for (const SystemLayout& system : layout_.pages[static_cast<std::size_t>(page)].systems) {
    draw_system(system, c, options);
  }
  return list;
}

void ScoreRenderer::draw_system(const SystemLayout& system, ScoreCanvas& c, const ScoreRenderOptions& options) const {
  const double s = sp();
  const double first = system.staff_tops.empty() ? 0 : system.staff_tops.front();
  const double last = system.staff_tops.empty() ? 0 : system.staff_tops.back();

  // The current measure's band, under everything else of the system, from
  // a space above the first staff to a space below the last.
  if (options.current_measure) {
    for (const MeasureLayout& m : system.measures) {
      if (m.index != *options.current_measure) continue;
      c.fill = options.highlight;
      // The height works out to last - first + 6 spaces, so the band reaches from first - s down
      // to one space below the last staff's bottom line at last + 4s. The fill is set back to ink
      // after it.
      c.fill_rect(m.x, first - s, m.width, 2 * s + last + 4 * s - first);
      c.fill = options.ink;
      break;
    }
  }

  // The 0.5 floor keeps lines visible when the staff space is very small.
  c.line_width = std::max(0.1 * s, 0.5);
  for (std::size_t i = 0; i < score_.parts.size(); ++i) {
    const ScorePart& part = score_.parts[i];
    const StaffGeometry staff = geometry(system, i);
    Outline lines;
    for (int k = 0; k < 5; ++k) lines.line(system.x, staff.top + k * s, system.x + system.width, staff.top + k * s);
    c.stroke_path(lines);
    draw_clef(part.clef, staff, system.x + 0.6 * s, c);
    // Percussion staves and C major get no key signature. Positive fifths draw sharps, and
    // negative fifths draw flats.
    if (part.clef != "percussion" && score_.fifths != 0) {
      const std::vector<int> places = StaffGeometry::key_signature_offsets(score_.fifths, part.clef);
      const double alter = score_.fifths >= 1 ? 1 : -1;
      for (std::size_t k = 0; k < places.size(); ++k) {
        // The accidentals start 4.4 spaces in and step 1.05 spaces, matching the 1.05 per fifth
        // that ScoreLayout::make reserves in the prefix. places[k] counts half spaces from the
        // staff top.
        draw_accidental(alter, system.x + 3.9 * s + 1.05 * s * static_cast<double>(k) + 0.5 * s,
                        staff.top + s * places[k] / 2.0, c);
      }
    }
    if (system.is_first) {
      // Names are right-aligned 8 units left of the staff, inside the indent that make reserves on
      // the first system.
      c.text(part.name, kPartNameSize, FontWeight::regular, true, options.ink,
             {system.x - 8, staff.top + 2 * s + 3}, TextAnchor::baselineTrailing);
    }
  }

  // Barlines stop at each staff; only the left edge joins the staves.
  c.line_width = std::max(0.13 * s, 0.6);
  const bool joined = score_.parts.size() >= 2;
  for (std::size_t k = 0; k < system.measures.size(); ++k) {
    const MeasureLayout& m = system.measures[k];
    // The score's last measure gets the final barline: its thin line moves 0.55 spaces left, and a
    // 0.3-space thick bar fills the right edge.
    const bool final = m.index + 1 == score_.measures.size();
    const double right = m.x + m.width;
    Outline bars;
    if (k == 0 && joined) bars.line(system.x, first, system.x, last + 4 * s);
    for (std::size_t i = 0; i < score_.parts.size(); ++i) {
      const double top = geometry(system, i).top;
      const double x = final ? right - 0.55 * s : right;
      bars.line(x, top, x, top + 4 * s);
    }
    c.stroke_path(bars);
    // The final barline: a thin line and a thick bar ending at the edge.
    if (final) {
      for (std::size_t i = 0; i < score_.parts.size(); ++i) c.fill_rect(right - 0.3 * s, geometry(system, i).top, 0.3 * s, 4 * s);
    }
  }

  // Only the system's first measure is numbered, above the top staff.
  if (!system.measures.empty()) {
    const std::size_t index = system.measures.front().index;
    if (index < score_.measures.size()) {
      c.text(std::to_string(score_.measures[index].number), kMeasureNumberSize, FontWeight::regular, true, options.ink,
             {system.x + 1, first - 1.2 * s}, TextAnchor::baselineLeading);
    }
  }

  for (const MeasureLayout& m : system.measures) {
    if (m.index >= score_.measures.size()) continue;
    const ScoreMeasure& measure = score_.measures[m.index];
    // Only the first tempo of a measure is shown, starting one space left of its first onset.
    if (!measure.tempos.empty()) {
      const double onset = m.onsets.empty() ? 0 : m.onsets.front().x;
      c.text(tempo_text(measure.tempos.front()), kTempoSize, FontWeight::bold, false, options.ink,
             {m.x + onset - s, first - 2.6 * s}, TextAnchor::baselineLeading);
    }
    for (std::size_t i = 0; i < score_.parts.size(); ++i) {
      const ScorePart& part = score_.parts[i];
      if (m.index >= part.measures.size()) continue;
      const StaffGeometry staff = geometry(system, i);
      if (m.shows_time_signature) draw_time_signature(measure, staff, m.x + 1.9 * s, c);
      draw_part_measure(part.measures[m.index], m, system, staff, c, options);
    }
  }
}

void ScoreRenderer::draw_clef(const std::string& clef, const StaffGeometry& staff, double x, ScoreCanvas& c) const {
  const double s = sp();
  const double top = staff.top;
  if (clef == "percussion") {
    c.fill_rect(x + 0.5 * s, top + s, 0.45 * s, 2 * s);
    c.fill_rect(x + 1.3 * s, top + s, 0.45 * s, 2 * s);
    return;
  }
  struct ClefDrawing {
    char32_t glyph;
    double size;
    double dx;
    double baseline;
    const char* letter;
    double letter_baseline;
  };
  // Any clef other than bass or alto, including an empty or unknown string, draws as a G clef.
  const ClefDrawing d = clef == "bass"   ? ClefDrawing{kFClef, 5.6, 0, 3.05, "F", 2}
                        : clef == "alto" ? ClefDrawing{kCClef, 5.6, 0, 4, "C", 3}
                                         : ClefDrawing{kGClef, 7.2, -0.3, 4.75, "G", 3.4};
  // Without a glyph check, or when the face lacks the glyph, the clef's bold letter is drawn
  // instead.
  if (has_symbol_ && has_symbol_(d.glyph)) {
    c.text(glyph_text(d.glyph), d.size * s, FontWeight::regular, false, c.fill, {x + d.dx * s, top + d.baseline * s}, TextAnchor::baselineLeading,
           FontDesign::musicSymbols);
  } else {
    c.text(d.letter, 3 * s, FontWeight::bold, false, c.fill, {x, top + d.letter_baseline * s}, TextAnchor::baselineLeading);
  }
}

void ScoreRenderer::draw_time_signature(const ScoreMeasure& measure, const StaffGeometry& staff, double x,
                                        ScoreCanvas& c) const {
  const double s = sp();
  c.text(std::to_string(measure.numerator), 2.55 * s, FontWeight::bold, false, c.fill, {x, staff.top + 1.88 * s}, TextAnchor::baselineCentre);
  c.text(std::to_string(measure.denominator), 2.55 * s, FontWeight::bold, false, c.fill, {x, staff.top + 3.88 * s}, TextAnchor::baselineCentre);
}

std::string ScoreRenderer::tempo_text(const ScoreTempo& tempo) {
  struct Sign {
    std::int64_t num, den;
    const char* text;
  };
  // By the stored numerator and denominator: 2/8 is not 1/4.
  static constexpr Sign kSigns[] = {
      {1, 2, "half note"}, {1, 4, "\u2669"}, {1, 8, "\u266A"}, {3, 8, "\u2669."}, {3, 16, "\u266A."},
  };
  // A beat unit without an exact match keeps this numeric form. Example: a beat of 5/16 at 60 bpm
  // gives "5/16 = 60".
  std::string sign = std::to_string(tempo.beat_unit.num) + "/" + std::to_string(tempo.beat_unit.den);
  for (const Sign& k : kSigns) {
    if (tempo.beat_unit.num == k.num && tempo.beat_unit.den == k.den) sign = k.text;
  }
  const double nearest = std::round(tempo.bpm);
  // A whole-number bpm is shown without decimals through a saturating cast, so a huge value cannot
  // overflow the integer. Any other bpm gets one decimal.
  const std::string bpm = std::fabs(tempo.bpm - nearest) <= 1e-9
                              ? std::to_string(tonvel_base::saturating_cast<std::int64_t>(nearest))
                              : tonvel_base::fixed_number_text(tempo.bpm, 1);
  return sign + " = " + bpm;
}

std::vector<ScoreNoteHit> ScoreRenderer::hits(std::int64_t page) const {
  std::vector<ScoreNoteHit> out;
  // A page out of range yields no rectangles.
  if (page < 0 || static_cast<std::size_t>(page) >= layout_.pages.size()) return out;
  const double s = sp();
  for (const SystemLayout& system : layout_.pages[static_cast<std::size_t>(page)].systems) {
    for (std::size_t i = 0; i < score_.parts.size(); ++i) {
      const ScorePart& part = score_.parts[i];
      const StaffGeometry staff = geometry(system, i);
      for (const MeasureLayout& m : system.measures) {
        if (m.index >= part.measures.size()) continue;
        for (const auto& voice : part.measures[m.index].voices) {
          for (const ScoreElement& e : voice) {
            if (e.pitches.empty()) continue;
            // A head moved aside by a second keeps the chord's rectangle.
            const double x = m.position_of(e.offset.value());
            for (const ScorePitch& p : e.pitches) {
              const double y = staff.y(p.position());
              // Each pitch gets a rectangle 1.28 spaces wide and one space tall around its head,
              // grown by 1 unit on every side, and tagged with that pitch's note_id. Rests are
              // skipped above.
              out.push_back({{x - 0.64 * s - 1, y - 0.5 * s - 1, 1.28 * s + 2, s + 2}, p.note_id});
            }
          }
        }
      }
    }
  }
  return out;
}

}  // namespace tonvel_ui::core::score

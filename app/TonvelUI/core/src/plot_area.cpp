/*
 * Draws a plot's framed rectangle, its grid guides and their labels onto a display list, and
 * spells frequencies for those labels. `inside` sets the plot rectangle from the view size and
 * insets. The guide methods take a fraction `t` across that rectangle and turn it into a position.
 * `dashed_level` takes a screen y that is already worked out.
 */
#include "tonvel_ui/core/plot_area.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

namespace {

// A guide is drawn a hair beyond the ends too, so that a tick computed at
// 1.0 with rounding error still shows.
bool guide_in_range(double t) { return t >= -0.001 && t <= 1.001; }

// Strokes one straight segment in the major or minor grid colour, with the default stroke style.
void guide(td::DisplayList& list, td::Appearance appearance, td::PointF from, td::PointF to, bool strong) {
  td::Path path;
  path.move_to(from);
  path.line_to(to);
  list.push_back(td::PathStrokeOp{
      std::move(path), td::color(strong ? td::ColorToken::gridMajor : td::ColorToken::gridMinor, appearance), {}});
}

void guide_label(td::DisplayList& list, td::Appearance appearance, td::PointF at, td::TextAnchor anchor,
                 const std::string& text) {
  list.push_back(td::AnchoredTextOp{at, anchor, text, PlotArea::kLabelFont,
                                    td::color(td::ColorToken::textTertiary, appearance)});
}

}  // namespace

// Width and height are clamped to at least 1, so a view narrower than its insets still yields a
// usable rectangle: width 100, left 40, right 70 gives 100 − 110 = −10, so the width becomes 1.
PlotArea PlotArea::inside(double width, double height, PlotInsets insets) {
  return {{insets.left, insets.top, std::max(width - insets.left - insets.right, 1.0),
           std::max(height - insets.top - insets.bottom, 1.0)}};
}

void PlotArea::frame(td::DisplayList& list, td::Appearance appearance) const {
  list.push_back(td::FillOp{{rect}, td::with_opacity(td::color(td::ColorToken::well, appearance), 0.35)});
  td::Path outline;
  outline.add_rect(rect);
  list.push_back(td::PathStrokeOp{std::move(outline), td::color(td::ColorToken::hairline, appearance), {}});
}

void PlotArea::vertical_line(td::DisplayList& list, td::Appearance appearance, double t,
                             const std::optional<std::string>& label, bool strong) const {
  if (!guide_in_range(t)) return;
  // Fraction 0 is the left edge: with rect.x 40, w 200 and t 0.5, the guide is at x 140.
  const double x = rect.x + t * rect.w;
  const double bottom = rect.y + rect.h;
  guide(list, appearance, {x, rect.y}, {x, bottom}, strong);
  // The label hangs 3 points below the bottom edge, centred on the guide.
  if (label) guide_label(list, appearance, {x, bottom + 3}, td::TextAnchor::topCentre, *label);
}

void PlotArea::horizontal_line(td::DisplayList& list, td::Appearance appearance, double t,
                               const std::optional<std::string>& label, bool strong) const {
  if (!guide_in_range(t)) return;
  // Screen y grows downward, so t is measured up from the bottom: t 0 is the bottom edge and t 1
  // the top.
  const double y = rect.y + rect.h - t * rect.h;
  guide(list, appearance, {rect.x, y}, {rect.x + rect.w, y}, strong);
  // The label ends 4 points left of the plot, vertically centred on the guide.
  if (label) guide_label(list, appearance, {rect.x - 4, y}, td::TextAnchor::trailingMid, *label);
}

// There is no range check here, and the line always spans the full plot width at the given y.
void PlotArea::dashed_level(td::DisplayList& list, double y, td::Rgba color, double dash, double gap) const {
  td::Path line;
  line.move_to({rect.x, y});
  line.line_to({rect.x + rect.w, y});
  td::StrokeStyle dashed;
  dashed.dashes = {dash, gap};
  list.push_back(td::PathStrokeOp{std::move(line), color, std::move(dashed)});
}

// Examples: 2000 gives "2k", 1500 gives "1.5k", and 440.7 gives "440", because values below 1000
// are truncated rather than rounded.
std::string PlotArea::hz_label(double hz) {
  // Not a frequency: its plain spelling rather than a made-up number.
  if (!std::isfinite(hz)) return tonvel_base::fixed_number_text(hz, 0);
  if (hz >= 1000) {
    // Adding 0 turns a negative zero into a positive one.
    if (std::fmod(hz, 1000) == 0) return tonvel_base::fixed_number_text(hz / 1000 + 0.0, 0) + "k";
    return tonvel_base::fixed_number_text(hz / 1000, 1) + "k";
  }
  return tonvel_base::fixed_number_text(std::trunc(hz) + 0.0, 0);
}

}  // namespace tonvel_ui::core

/*
 * Draws the pan-law plot and formats its texts. spatial_lab_display frames the plot and lays a
 * level grid (0 to −30 dB) and pan marks (L to R). Then, under a clip to the plot, it draws the
 * left and right gain curves and one coloured line and name per track. pan_gains is a
 * constant-power law; its gains, turned into dB by pan_gain_db, feed both the curves and the value
 * text.
 */
#include "tonvel_ui/core/wavelab/spatial_lab.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_design/core/pan.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"

namespace tonvel_ui::core {

namespace {

// The level grid spans 0 … -30 dB; curves below it are drawn on its floor.
constexpr double kSpatialRangeDb = 30;
constexpr double kSpatialCurveWidth = 1.4;
constexpr double kSpatialNameTop = 8;
constexpr double kSpatialNameRowHeight = 11;

// The height of a level in dB as a fraction of the plot from its bottom.
double spatial_level_fraction(double db) { return std::max(db, -kSpatialRangeDb) / kSpatialRangeDb + 1; }

// Draws six level lines at fractions 1, 0.8 … 0 (−6 dB gives −6/30 + 1 = 0.8) and pan marks at
// (pan + 1) / 2, so L50 lands at 0.25; only the 0 dB line and C pass true.
void spatial_grid(td::DisplayList& list, const PlotArea& area, td::Appearance appearance) {
  for (int db = 0; db >= -30; db -= 6)
    area.horizontal_line(list, appearance, spatial_level_fraction(db), std::to_string(db) + " dB", db == 0);
  constexpr std::array<std::pair<double, const char*>, 5> marks{
      {{-1, "L"}, {-0.5, "L50"}, {0, "C"}, {0.5, "R50"}, {1, "R"}}};
  for (const auto& [pan, label] : marks)
    area.vertical_line(list, appearance, (pan + 1) / 2, std::string(label), pan == 0);
}

// Plots one point per whole column at pan = j / w × 2 − 1. For w = 200, column 100 is centre; for
// w = 200.5, the last column reaches only pan ≈ 0.995.
void spatial_curves(td::DisplayList& list, const td::RectF& r, td::Appearance appearance) {
  const double bottom = r.y + r.h;
  // One point per whole column, both ends included.
  const auto columns = static_cast<std::int64_t>(std::trunc(r.w));
  td::Path left;
  td::Path right;
  left.reserve(static_cast<std::size_t>(columns) + 1, static_cast<std::size_t>(columns) + 1);
  right.reserve(static_cast<std::size_t>(columns) + 1, static_cast<std::size_t>(columns) + 1);
  for (std::int64_t j = 0; j <= columns; ++j) {
    const double x = r.x + static_cast<double>(j);
    const PanGains g = pan_gains(static_cast<double>(j) / r.w * 2 - 1);
    const td::PointF l{x, bottom - r.h * spatial_level_fraction(pan_gain_db(g.left))};
    const td::PointF rt{x, bottom - r.h * spatial_level_fraction(pan_gain_db(g.right))};
    if (j == 0) {
      left.move_to(l);
      right.move_to(rt);
    } else {
      left.line_to(l);
      right.line_to(rt);
    }
  }
  td::StrokeStyle style;
  style.width = kSpatialCurveWidth;
  list.push_back(td::PathStrokeOp{std::move(left), td::color(td::ColorToken::wave, appearance), style});
  list.push_back(td::PathStrokeOp{std::move(right), td::color(td::ColorToken::bloom, appearance), style});
}

void spatial_markers(td::DisplayList& list, std::span<const SpatialTrack> tracks, const td::RectF& r,
                     td::Appearance appearance) {
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    const SpatialTrack& track = tracks[k];
    // A NaN or infinite pan gets no marker, although pan_gains would read NaN as centre.
    if (!std::isfinite(track.pan)) continue;
    const td::Rgba colour = td::track_color(track.color_index).resolve(appearance);
    // The marker stands at the pan as compiled, even outside the law's range.
    const double x = r.x + (track.pan + 1) / 2 * r.w;
    td::Path line;
    line.move_to({x, r.y});
    line.line_to({x, r.y + r.h});
    list.push_back(td::PathStrokeOp{std::move(line), td::with_opacity(colour, 0.7), {}});
    // Names cycle through kSpatialNameRows rows by track index; row 2 sits 8 + 2 × 11 = 30 points
    // below the plot's top.
    const double row = static_cast<double>(k % kSpatialNameRows);
    list.push_back(td::AnchoredTextOp{{x + 3, r.y + kSpatialNameTop + row * kSpatialNameRowHeight},
                                      td::TextAnchor::leadingMid,
                                      track.name,
                                      td::fonts::weighted(td::fonts::micro, td::FontWeight::semibold),
                                      colour});
  }
}

}  // namespace

PanGains pan_gains(double pan) {
  // NaN reads as centre, and values past ±1 read as the nearer end. θ runs 0 … π/2: L gives (1, 0)
  // and C about (0.707, 0.707), or −3.01 dB each. Because cos² + sin² = 1, the total power stays
  // constant.
  const double p = std::isnan(pan) ? 0.0 : std::clamp(pan, -1.0, 1.0);
  const double theta = (p + 1) * tonvel_base::kPi / 4;
  return {std::cos(theta), std::sin(theta)};
}

// The floor keeps a zero gain from reaching log10(0), so hard-panned levels stay finite.
double pan_gain_db(double gain) { return 20 * std::log10(std::max(gain, kPanGainFloor)); }

std::string spatial_track_value(double pan) {
  // The pan text shows the pan as given, while the gains use pan_gains' clamped pan.
  const PanGains g = pan_gains(pan);
  return td::pan::text(pan) + " \u00B7 L " + tonvel_base::fixed_number_text(pan_gain_db(g.left), 2) +
         " dB \u00B7 R " + tonvel_base::fixed_number_text(pan_gain_db(g.right), 2) + " dB";
}

std::string spatial_accessible_value(std::span<const SpatialTrack> tracks) {
  std::string out;
  for (const SpatialTrack& track : tracks) {
    if (!out.empty()) out += ", ";
    out += track.name + " " + td::pan::text(track.pan);
  }
  return out;
}

td::DisplayList spatial_lab_display(std::span<const SpatialTrack> tracks, double width, double height,
                                    td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea area = PlotArea::inside(width, height);
  area.frame(list, appearance);
  spatial_grid(list, area, appearance);
  // The grid's labels are drawn before this clip, so they may lie outside the plot; markers for
  // pans beyond ±1 are cut off at its edge.
  list.push_back(td::PushClipOp{{area.rect}});
  spatial_curves(list, area.rect, appearance);
  spatial_markers(list, tracks, area.rect, appearance);
  list.push_back(td::PopClipOp{});
  return list;
}

}  // namespace tonvel_ui::core

/*
 * Draws a measured amplitude envelope as a filled and stroked curve on a framed plot, with a
 * dashed note-off marker and, optionally, an ideal linear ADSR curve. It also gives a short spoken
 * value for the measured attack and release. Time maps to the plot's width over hop_sec times the
 * number of points. The measured curve is scaled so its peak meets the plot's top, and the ideal
 * curve is scaled so that its full level does. Everything after the push-clip op and before the
 * pop is cut to the plot rectangle.
 */
#include "tonvel_ui/core/envelope_plot.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"

namespace tonvel_ui::core {

namespace {

// The rule before note-off: rise, fall to the sustain level, hold.
double held_level(const ADSRSpec& s, double t) {
  // With an attack of zero, no t at or after 0 takes this branch, so the division never sees a
  // zero attack there.
  if (t < s.attack) return t / s.attack;
  // Falls linearly from 1 at the end of the attack to sustain. For attack 0.01, decay 0.1, sustain
  // 0.5 and t 0.06, the level is 1 − 0.5·0.05/0.1 = 0.75. A zero decay goes straight to sustain.
  if (s.decay > 0 && t < s.attack + s.decay) return 1 - (1 - s.sustain) * (t - s.attack) / s.decay;
  return s.sustain;
}

std::string plot_milliseconds(const std::optional<double>& seconds) {
  if (!seconds) return "not measured";
  // Rounded to whole milliseconds.
  return tonvel_base::fixed_number_text(*seconds * 1000, 0) + " milliseconds";
}

}  // namespace

double adsr_level(const ADSRSpec& spec, double t, double gate_off) {
  // Up to and including the note-off instant, the held rule applies.
  if (t <= gate_off) return held_level(spec, t);
  // Written as !(release > 0) so a NaN release is caught too, giving silence straight after
  // note-off.
  if (!(spec.release > 0)) return 0;
  const double h = held_level(spec, gate_off);
  // Falls linearly from the level held at note-off to zero over the release time, clamped at 0.
  // Held 0.5 with release 0.2, 0.1 s after note-off, gives 0.25.
  return std::max(h * (1 - (t - gate_off) / spec.release), 0.0);
}

td::DisplayList envelope_plot_display(const tonvel_bridge::EnvelopeMeasurement& m, double gate_off,
                                      const std::optional<ADSRSpec>& theory, double width, double height,
                                      td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea area = PlotArea::inside(width, height);
  const td::RectF& r = area.rect;
  const double bottom = r.y + r.h;

  double top_level = 0;
  if (m.peak) {
    top_level = *m.peak;
  } else {
    // Without a measured peak, the largest sample is used. Starting from 0 means an all-negative
    // or empty envelope gives 0.
    for (const float v : m.envelope) top_level = std::fmax(top_level, v);
  }
  // The floor keeps a silent envelope from dividing by zero when levels are scaled.
  const double y_max = std::fmax(top_level, 1e-9);
  const auto points = static_cast<double>(m.envelope.size());
  // Each point covers one hop: 100 points at 0.01 s span 1 s.
  const double dur = m.hop_sec * points;

  area.frame(list, appearance);
  // Five level lines at 0, ¼, ½, ¾ and the full maximum, labelled with two decimals.
  for (int i = 0; i <= 4; ++i) {
    const double f = i / 4.0;
    area.horizontal_line(list, appearance, f, tonvel_base::fixed_number_text(y_max * f, 2), false);
  }
  for (int j = 0; j <= 8; ++j) {
    const double f = j / 8.0;
    std::optional<std::string> label;
    // Nine time lines, with labels only on the even ones, so times show at each quarter of the
    // span.
    if (j % 2 == 0) label = tonvel_base::fixed_number_text(dur * f, 2) + " s";
    area.vertical_line(list, appearance, f, label, false);
  }

  // The marker goes before the clip: a note-off after the measured span
  // lands right of the plot rather than vanishing.
  const double marker_x = r.x + gate_off / std::max(dur, 1e-9) * r.w;
  if (std::isfinite(marker_x)) {
    const td::Rgba bloom = td::color(td::ColorToken::bloom, appearance);
    td::Path marker;
    marker.move_to({marker_x, r.y});
    marker.line_to({marker_x, bottom});
    td::StrokeStyle dashed;
    dashed.dashes = {3, 3};
    list.push_back(td::PathStrokeOp{std::move(marker), td::with_opacity(bloom, 0.8), std::move(dashed)});
    list.push_back(td::AnchoredTextOp{{marker_x + 3, r.y + 7}, td::TextAnchor::leadingMid, "note off",
                                      PlotArea::kLabelFont, bloom});
  }

  list.push_back(td::PushClipOp{{r}});
  const td::Rgba accent = td::color(td::ColorToken::accent, appearance);
  const std::size_t n = m.envelope.size();
  // Dividing by n − 1 puts the first point on the left edge and the last on the right. With one
  // point or none the divisor is 1, so nothing is divided by zero.
  const double last = n > 1 ? static_cast<double>(n - 1) : 1.0;
  td::Path area_path;
  td::Path line;
  area_path.reserve(n + 2, n + 2);
  line.reserve(n, n);
  // The area starts at the bottom-left and, after the points, returns to the bottom-right, so the
  // fill reaches down to the baseline.
  area_path.move_to({r.x, bottom});
  for (std::size_t i = 0; i < n; ++i) {
    const td::PointF p{r.x + static_cast<double>(i) / last * r.w, bottom - m.envelope[i] / y_max * r.h};
    area_path.line_to(p);
    if (i == 0) {
      line.move_to(p);
    } else {
      line.line_to(p);
    }
  }
  area_path.line_to({r.x + r.w, bottom});
  area_path.close();
  list.push_back(td::PathFillOp{std::move(area_path), td::with_opacity(accent, 0.18), td::FillRule::nonZero});
  // With no points there is no line to stroke. The fill is still added.
  if (!line.empty()) {
    td::StrokeStyle measured;
    measured.width = 1.4;
    list.push_back(td::PathStrokeOp{std::move(line), accent, std::move(measured)});
  }

  if (theory) {
    // One point per whole point of width.
    const std::int64_t steps = std::max<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(r.w), 1);
    td::Path ideal;
    ideal.reserve(static_cast<std::size_t>(steps) + 1, static_cast<std::size_t>(steps) + 1);
    bool pen_down = false;
    for (std::int64_t j = 0; j <= steps; ++j) {
      // Covers the same 0 to span time axis as the measured curve.
      const double t = dur * static_cast<double>(j) / static_cast<double>(steps);
      // The level is multiplied by the plot height and not divided by y_max, so level 1 lands
      // where the measured peak does.
      const td::PointF p{r.x + static_cast<double>(j), bottom - adsr_level(*theory, t, gate_off) * r.h};
      // A level that is not a number (a spec of NaN) leaves a gap.
      if (!std::isfinite(p.y)) {
        pen_down = false;
        continue;
      }
      if (pen_down) {
        ideal.line_to(p);
      } else {
        ideal.move_to(p);
      }
      pen_down = true;
    }
    td::StrokeStyle dashed;
    dashed.width = 1.2;
    dashed.dashes = {6, 4};
    // The path is empty when every level was non-finite.
    if (!ideal.empty()) {
      list.push_back(td::PathStrokeOp{std::move(ideal), td::color(td::ColorToken::wave, appearance), std::move(dashed)});
    }
  }
  list.push_back(td::PopClipOp{});
  return list;
}

std::string envelope_plot_value(const tonvel_bridge::EnvelopeMeasurement& m) {
  // A missing time reads "not measured", giving text such as "attack 12 milliseconds, release not
  // measured".
  return "attack " + plot_milliseconds(m.attack_10_90_sec) + ", release " + plot_milliseconds(m.release_t60_sec);
}

}  // namespace tonvel_ui::core

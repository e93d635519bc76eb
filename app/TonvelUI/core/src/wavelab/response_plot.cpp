/*
 * Draws the filter lab's two plots: a response curve over frequency on a log or linear axis with
 * an optional dashed reference, and an impulse response in time with an optional earlier impulse
 * behind it. Each plot frames its area, lays its grid, clips the traces to the plot and adds a
 * title on top. The response curve is sampled once per pixel column from per-bin values with
 * linear interpolation. The impulse is cut to the length impulse_shown_length chooses and drawn as
 * per-column min/max strokes or a polyline.
 */
#include "tonvel_ui/core/wavelab/response_plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/lab_math.hpp"
#include "tonvel_ui/core/plot_area.hpp"

namespace tonvel_ui::core {

namespace {

// Where the title row starts inside the canvas.
constexpr td::PointF kResponseTitleAt{50, 1};
// Space between the title and the legend that follows it.
constexpr double kResponseTitleGap = 10;

td::StrokeStyle response_dashed(double width) {
  td::StrokeStyle s;
  s.width = width;
  s.dashes = {4, 3};
  return s;
}

// Whole columns across the plot, at least one.
std::int64_t response_columns(const td::RectF& r) {
  // A plot narrower than one unit still gets one column, which keeps the divisions below from
  // hitting zero.
  return std::max<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(r.w), 1);
}

// Reads v as equally spaced bins of in.bin_hz from 0 Hz and maps each column to a frequency from
// 0, or 20 Hz on the log axis, up to hi.
td::Path response_curve(std::span<const float> v, const ResponsePlotInput& in, const td::RectF& r, double hi) {
  const std::int64_t n = response_columns(r);
  const double bottom = r.y + r.h;
  const double span = in.range.upper - in.range.lower;
  // The last bin that still has a right neighbour; v needs at least two values for the pair read
  // below.
  const auto last_k = static_cast<std::int64_t>(v.size()) - 2;
  const double log_lo = std::log(20.0);
  const double log_span = std::log(hi) - log_lo;
  td::Path path;
  path.reserve(static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(n) + 1);
  for (std::int64_t i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    // On the log axis t runs the exponent, so with hi 24000 the left edge is 20 Hz, the middle
    // about 693 Hz and the right edge 24000 Hz.
    const double f = in.log ? 20 * std::exp(t * log_span) : t * hi;
    const double p = f / in.bin_hz;
    // Example: bin_hz 10 and f 125 give p 12.5, so the value lies halfway between v[12] and v[13];
    // past the last bin k is held and the fraction capped at 1, so the curve ends flat at v's last
    // value.
    const std::int64_t k = std::clamp<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(p), 0, last_k);
    const auto ku = static_cast<std::size_t>(k);
    const double a = v[ku];
    const double b = v[ku + 1];
    const double value = a + (b - a) * std::clamp(p - static_cast<double>(k), 0.0, 1.0);
    // The range maps lower to the bottom edge and upper to the top.
    const td::PointF pt{r.x + static_cast<double>(i), bottom - (value - in.range.lower) / span * r.h};
    if (i == 0) {
      path.move_to(pt);
    } else {
      path.line_to(pt);
    }
  }
  return path;
}

// One decimal below 100 in size, none from there: -6 gives "-6.0" and -120 gives "-120".
std::string response_level_label(double v) { return tonvel_base::fixed_number_text(v, std::fabs(v) >= 100 ? 0 : 1); }

struct ImpulseScale {
  std::size_t shown = 0;
  // Kept nonzero so impulse_y can divide by it.
  double peak = 1e-9;
};

// +peak lands on the top edge, −peak on the bottom and 0 in the middle.
double impulse_y(const td::RectF& r, double v, double peak) { return r.y + r.h - (v / peak * 0.5 + 0.5) * r.h; }

// One min/max stroke per column when the samples outnumber the columns,
// one polyline through the columns' first samples otherwise.
td::Path impulse_trace(std::span<const float> a, const ImpulseScale& s, const td::RectF& r) {
  td::Path path;
  const auto n = static_cast<std::uint64_t>(response_columns(r));
  const auto big_n = static_cast<std::uint64_t>(s.shown);
  const std::size_t c = a.size();
  if (big_n == 0) return path;
  const bool strokes = n < big_n;
  // Sized once: growing a path of thousands of points dominates the cost.
  const auto columns = static_cast<std::size_t>(n);
  path.reserve(strokes ? 2 * columns : columns, strokes ? 2 * columns : columns);
  for (std::uint64_t i = 0; i < n; ++i) {
    // Column i covers samples i·shown/n up to (i+1)·shown/n: 200 columns over 1000 shown samples
    // give 5 each; with more columns than samples a range can be empty, so end is pushed to at
    // least start + 1.
    const auto start = static_cast<std::size_t>(i * big_n / n);
    const auto next = static_cast<std::size_t>((i + 1) * big_n / n);
    // Columns past the end of a, when it is shorter than the shown length, are left blank.
    if (start >= c) break;
    const std::size_t end = std::min(c, std::max(start + 1, next));
    const auto [lo, hi] = std::minmax_element(a.begin() + static_cast<std::ptrdiff_t>(start),
                                              a.begin() + static_cast<std::ptrdiff_t>(end));
    if (strokes) {
      const double x = r.x + static_cast<double>(i) + 0.5;
      path.move_to({x, impulse_y(r, *hi, s.peak)});
      path.line_to({x, impulse_y(r, *lo, s.peak) + 0.5});
    } else {
      // Polyline mode uses the column's first sample, placed by its position in the shown length.
      const td::PointF pt{r.x + static_cast<double>(start) / static_cast<double>(big_n) * r.w,
                          impulse_y(r, a[start], s.peak)};
      if (path.empty()) {
        path.move_to(pt);
      } else {
        path.line_to(pt);
      }
    }
  }
  return path;
}

float impulse_peak(std::span<const float> impulse) {
  float m = 0;
  for (const float v : impulse) m = std::max(m, std::fabs(v));
  return m;
}

}  // namespace

// The reference is drawn only with the same number of bins as the current curve and at least two,
// the least response_curve can read.
bool response_reference_drawn(std::size_t current, std::size_t reference) {
  return reference == current && reference >= 2;
}

// Empty data reports "from 0.0 to 0.0".
std::string response_plot_value(std::span<const float> current, const std::string& unit) {
  float lo = 0;
  float hi = 0;
  if (!current.empty()) {
    const auto [a, b] = std::minmax_element(current.begin(), current.end());
    lo = *a;
    hi = *b;
  }
  return "from " + tonvel_base::fixed_number_text(lo, 1) + " to " + tonvel_base::fixed_number_text(hi, 1) + " " + unit;
}

td::DisplayList response_plot_display(const ResponsePlotInput& in, double width, double height, double title_width,
                                      td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea area = PlotArea::inside(width, height, kFilterPlotInsets);
  const td::RectF& r = area.rect;
  area.frame(list, appearance);

  const double lo = in.log ? 20 : 0;
  // Frequency of the last bin; the axis spans up to it.
  const double hi = in.bin_hz * (static_cast<double>(in.current.size()) - 1);
  for (int i = 0; i <= 4; ++i) {
    const double v = in.range.lower + (in.range.upper - in.range.lower) * i / 4.0;
    // The 1e-9 tolerance lets a quarter step that lands on zero through rounding still flag its
    // line.
    area.horizontal_line(list, appearance, i / 4.0, response_level_label(v), std::fabs(v) < 1e-9);
  }
  for (const double f : LabMath::frequency_ticks(lo, hi, in.log)) {
    // Log ticks use the same mapping as response_curve; the small floors keep the logarithm and
    // division defined when hi or a tick is zero.
    const double t = in.log ? (std::log(std::max(f, 0.001)) - std::log(20.0)) /
                                  (std::log(std::max(hi, 20.001)) - std::log(20.0))
                            : f / std::max(hi, 1e-9);
    area.vertical_line(list, appearance, t, PlotArea::hz_label(f), false);
  }

  list.push_back(td::PushClipOp{{r}});
  if (in.reference && response_reference_drawn(in.current.size(), in.reference->size())) {
    list.push_back(td::PathStrokeOp{response_curve(*in.reference, in, r, hi),
                                    td::color(td::ColorToken::textTertiary, appearance), response_dashed(1)});
  }
  // The current curve is drawn only with more than two bins.
  if (in.current.size() > 2) {
    td::StrokeStyle solid;
    solid.width = 1.4;
    list.push_back(td::PathStrokeOp{response_curve(in.current, in, r, hi),
                                    td::color(td::ColorToken::accent, appearance), std::move(solid)});
  }
  list.push_back(td::PopClipOp{});

  list.push_back(td::AnchoredTextOp{kResponseTitleAt, td::TextAnchor::topLeading, in.title, td::fonts::label,
                                    td::color(td::ColorToken::textSecondary, appearance)});
  // The legend is placed just after the title, offset by title_width.
  if (in.reference) {
    list.push_back(td::AnchoredTextOp{{kResponseTitleAt.x + title_width + kResponseTitleGap, kResponseTitleAt.y + 1},
                                      td::TextAnchor::topLeading, kResponsePlotLegend, td::fonts::caption,
                                      td::color(td::ColorToken::textTertiary, appearance)});
  }
  return list;
}

std::size_t impulse_shown_length(std::span<const float> impulse) {
  if (impulse.empty()) return 0;
  const float m = impulse_peak(impulse);
  std::size_t e = 0;
  // Scans from the end for the last sample above 1/10000 of the peak; index 0 is never tested, so
  // an impulse quiet after its first sample keeps e at 0.
  for (std::size_t i = impulse.size() - 1; i > 0; --i) {
    if (std::fabs(impulse[i]) > m * 0.0001F) {
      e = i;
      break;
    }
  }
  // In integers: 1.15 has no exact double, and 100 · 1.15 would truncate to 114.
  const std::size_t longest = e * 115 / 100;
  // Adds 15% past that sample, then takes at least 64 and at most the whole impulse: e 1000 gives
  // 1150, and e 20 gives 64.
  return std::min(impulse.size(), std::max<std::size_t>(64, longest));
}

std::string impulse_plot_value(std::span<const float> impulse) {
  return "peak " + tonvel_base::fixed_number_text(impulse_peak(impulse), 3);
}

td::DisplayList impulse_plot_display(std::span<const float> impulse, std::optional<std::span<const float>> reference,
                                     double sample_rate, double width, double height, td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea area = PlotArea::inside(width, height, kFilterPlotInsets);
  const td::RectF& r = area.rect;
  area.frame(list, appearance);

  ImpulseScale scale;
  scale.shown = impulse_shown_length(impulse);
  // A silent impulse keeps a tiny nonzero peak so the scale stays defined.
  scale.peak = std::max(impulse_peak(impulse), 1e-9F);
  area.horizontal_line(list, appearance, 0.5, "0", true);
  area.horizontal_line(list, appearance, 1, tonvel_base::general_number_text(scale.peak, 2), false);
  area.horizontal_line(list, appearance, 0, tonvel_base::general_number_text(-scale.peak, 2), false);
  for (int i = 0; i <= 4; ++i) {
    // Time labels span the shown length: 4800 shown samples at 48000 Hz give 0, 25, 50, 75 and 100
    // ms.
    const double ms = static_cast<double>(scale.shown) * (i / 4.0) / sample_rate * 1000;
    area.vertical_line(list, appearance, i / 4.0, tonvel_base::fixed_number_text(ms, 1) + " ms", false);
  }

  list.push_back(td::PushClipOp{{r}});
  if (reference) {
    // The reference uses the current impulse's shown length and peak, so both share one scale and
    // the earlier trace may reach past the edges, where the clip cuts it.
    td::Path before = impulse_trace(*reference, scale, r);
    if (!before.empty()) {
      list.push_back(td::PathStrokeOp{std::move(before), td::color(td::ColorToken::textTertiary, appearance),
                                      response_dashed(1.2)});
    }
  }
  td::Path now = impulse_trace(impulse, scale, r);
  if (!now.empty()) {
    td::StrokeStyle solid;
    solid.width = 1.2;
    list.push_back(td::PathStrokeOp{std::move(now), td::color(td::ColorToken::wave, appearance), std::move(solid)});
  }
  list.push_back(td::PopClipOp{});
  list.push_back(td::AnchoredTextOp{kResponseTitleAt, td::TextAnchor::topLeading, kImpulsePlotTitle, td::fonts::label,
                                    td::color(td::ColorToken::textSecondary, appearance)});
  return list;
}

}  // namespace tonvel_ui::core

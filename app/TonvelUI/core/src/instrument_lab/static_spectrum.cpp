/*
 * Draws a fixed magnitude spectrum on a log-frequency plot. The constructor stores per-bin dB
 * levels, the bin width and the sample rate, and finds the strongest peaks once. curve turns each
 * pixel column into a frequency band from kLowHz up to Nyquist and takes the loudest bin in that
 * band. display draws the frame, dB guides, frequency ticks, the curve and labelled peak dots into
 * a display list clipped to the plot. accessible_value describes the strongest peak in words.
 */
#include "tonvel_ui/core/instrument_lab/static_spectrum.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_base::saturating_cast;

constexpr double kCurveWidth = 1.2;
constexpr double kPeakDot = 5;
// A peak's label starts at most this far before the plot's right edge and
// at least this far below its top.
constexpr double kPeakLabelRoom = 100;
constexpr double kPeakLabelTop = 8;
// Guides fall every 20 dB, from 0 down to -kRangeDb.
constexpr int kLevelStepDb = 20;

// The level guides' text: a whole number of dB.
std::string level_label(int level) { return std::to_string(level); }

}  // namespace

StaticSpectrum::StaticSpectrum(std::vector<float> db, double bin_hz, double sample_rate)
    : db_(std::move(db)), bin_hz_(bin_hz), sample_rate_(sample_rate) {
  // The peaks are computed once here and reused by both display and accessible_value.
  peaks_ = LabMath::top_peaks(db_, bin_hz_, kPeakCount, kPeakFloorDb, kPeakSeparationBins);
}

std::vector<td::PointF> StaticSpectrum::curve(double width, double height) const {
  std::vector<td::PointF> points;
  // Fewer than three bins draw nothing; display applies the same check.
  if (db_.size() < 3) return points;
  const td::RectF r = PlotArea::inside(width, height).rect;
  const double bottom = r.y + r.h;
  const double nyquist = sample_rate_ / 2;
  // Column j's upper edge is kLowHz times ratio raised to (j+1)/n, so the columns are equal steps
  // in log frequency and the edge reaches Nyquist at j = n - 1.
  const double ratio = nyquist / kLowHz;
  // The plot gets one point per whole pixel of width, with at least one column. The saturating
  // cast keeps a huge width from overflowing.
  const std::int64_t n = std::max<std::int64_t>(1, saturating_cast<std::int64_t>(r.w));
  const auto last = static_cast<std::int64_t>(db_.size()) - 1;
  points.reserve(static_cast<std::size_t>(n) + 1);
  double f_lo = kLowHz;
  for (std::int64_t j = 0; j <= n; ++j) {
    const double f_hi = kLowHz * std::pow(ratio, static_cast<double>(j + 1) / static_cast<double>(n));
    // The lower edge is rounded and the upper edge floored. The upper bin is clamped to at least
    // the lower, so a column narrower than a bin still reads one bin, and the column at j = n,
    // which lies past Nyquist, reads the last bin.
    const std::int64_t b_lo =
        std::clamp<std::int64_t>(saturating_cast<std::int64_t>(std::round(f_lo / bin_hz_)), 0, last);
    const std::int64_t b_hi =
        std::clamp<std::int64_t>(saturating_cast<std::int64_t>(std::floor(f_hi / bin_hz_)), b_lo, last);
    float level = db_[static_cast<std::size_t>(b_lo)];
    // Taking the maximum across the band keeps a narrow peak visible when many bins share one
    // pixel.
    for (std::int64_t b = b_lo + 1; b <= b_hi; ++b) level = std::max(level, db_[static_cast<std::size_t>(b)]);
    // Levels below -kRangeDb are pinned to the bottom edge. shown / kRangeDb + 1 maps 0 dB to 1,
    // the top, and -kRangeDb to 0, the bottom.
    const double shown = std::fmax(static_cast<double>(level), -kRangeDb);
    points.push_back({r.x + static_cast<double>(j), bottom - r.h * (shown / kRangeDb + 1)});
    f_lo = f_hi;
  }
  return points;
}

td::DisplayList StaticSpectrum::display(double width, double height, td::Appearance appearance) const {
  td::DisplayList list;
  if (db_.size() < 3) return list;
  const PlotArea area = PlotArea::inside(width, height);
  const td::RectF r = area.rect;
  area.frame(list, appearance);
  for (int level = 0; level >= -static_cast<int>(kRangeDb); level -= kLevelStepDb)
    area.horizontal_line(list, appearance, level / kRangeDb + 1, level_label(level), level == 0);

  const double nyquist = sample_rate_ / 2;
  // Nyquist is held just above kLowHz, so span stays positive and fraction never divides by zero
  // or runs backwards.
  const double span = std::log(std::max(nyquist, kLowHz + 0.001)) - std::log(kLowHz);
  // Frequencies are floored at 0.001 Hz so the logarithm stays finite for 0 Hz.
  const auto fraction = [&](double hz) { return (std::log(std::max(hz, 0.001)) - std::log(kLowHz)) / span; };
  for (double tick : LabMath::frequency_ticks(kLowHz, nyquist, true))
    area.vertical_line(list, appearance, fraction(tick), PlotArea::hz_label(tick), false);

  // The clip hides curve points and peak labels that fall outside the plot rectangle.
  list.push_back(td::PushClipOp{{r}});
  const auto points = curve(width, height);
  td::Path path;
  path.reserve(points.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      path.move_to(points[i]);
    } else {
      path.line_to(points[i]);
    }
  }
  td::StrokeStyle style;
  style.width = kCurveWidth;
  list.push_back(td::PathStrokeOp{std::move(path), td::color(td::ColorToken::accent, appearance), std::move(style)});

  const double bottom = r.y + r.h;
  const double right = r.x + r.w;
  for (const LabMath::Peak& peak : peaks_) {
    const double x = r.x + fraction(peak.hz) * r.w;
    // A peak's y uses the same dB mapping as the curve, so each dot sits on the drawn line's
    // scale.
    const double y = bottom - (peak.db / kRangeDb + 1) * r.h;
    list.push_back(td::DotsOp{{{x, y}}, kPeakDot, td::color(td::ColorToken::wave, appearance)});
    // The label starts 5 to the right of the dot and 9 above it, but no later than kPeakLabelRoom
    // before the right edge and no higher than kPeakLabelTop below the top.
    list.push_back(td::AnchoredTextOp{{std::min(right - kPeakLabelRoom, x + 5), std::max(r.y + kPeakLabelTop, y - 9)},
                                      td::TextAnchor::leadingMid,
                                      peak_label(peak),
                                      PlotArea::kLabelFont,
                                      td::color(td::ColorToken::text, appearance)});
  }
  // This pop matches the clip pushed before the curve.
  list.push_back(td::PopClipOp{});
  return list;
}

std::string StaticSpectrum::accessible_value() const {
  // When no peak was found above the floor, the description says so instead of naming a frequency.
  if (peaks_.empty()) return "no partial above the floor";
  return "strongest partial " + td::format::hertz(peaks_.front().hz) + " at " + tonvel_base::fixed_number_text(peaks_.front().db, 1) +
         " dBFS";
}

std::string StaticSpectrum::peak_label(const LabMath::Peak& peak) {
  return td::format::hertz(peak.hz) + " \u00B7 " + tonvel_base::fixed_number_text(peak.db, 1) + " dB";
}

}  // namespace tonvel_ui::core

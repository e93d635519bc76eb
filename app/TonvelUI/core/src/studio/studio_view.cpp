/*
 * Keeps the studio's time axis in step with the view. fit zooms once so the whole duration shows.
 * zoom_to sets a zoom while holding one time fixed. follow pages the axis along during playback.
 * The readout functions turn points per second into text.
 */
#include "tonvel_ui/core/studio/studio_view.hpp"

#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

bool StudioView::fit(std::optional<double> duration, double width, bool force) {
  if (!duration || !(*duration > 0) || !(width > kNarrowestFit)) return false;
  // Fits only once unless forced, so a later resize keeps the user's zoom.
  if (fitted && !force) return false;
  fitted = true;
  const double pps = (width - kHeaderWidth) * kFitShare / *duration;
  axis.points_per_second =
      std::fmin(std::fmax(pps, TimeAxis::kMinPointsPerSecond), TimeAxis::kMaxPointsPerSecond);
  axis.origin = -kFitLead * *duration;
  return true;
}

void StudioView::zoom_to(double value, double position) {
  const double anchor = position >= axis.origin ? position : axis.origin;
  const double pps = std::exp(value);
  // Keeps the anchor at the same x by scaling its offset by the old pps over the new. E.g. origin
  // 0, anchor 10, pps 20 to 40 gives origin 5, and x stays 200.
  axis.origin = anchor - (anchor - axis.origin) * axis.points_per_second / pps;
  axis.points_per_second = pps;
}

void StudioView::follow(double position, bool playing, std::optional<double> width) {
  if (!playing) return;
  const double lanes = width ? std::fmax(*width - kHeaderWidth, kLeastFollowWidth) : kUnlaidFollowWidth;
  const double span = lanes / axis.points_per_second;
  if (position > axis.origin + kPageAt * span || position < axis.origin) axis.origin = position - kPageLead * span;
}

std::string zoom_text(double points_per_second, std::optional<std::int64_t> sample_rate) {
  namespace td = tonvel_design::core;
  const double per_point = 1 / points_per_second;
  const double samples = per_point * static_cast<double>(sample_rate.value_or(kReadoutSampleRate));
  // Below 4 samples per point, the readout switches to samples with one decimal.
  if (samples < 4) return tonvel_base::fixed_number_text(samples, 1) + " samples/pt";
  return tonvel_base::fixed_number_text(per_point * 1000, per_point >= 0.01 ? 0 : 2) + " ms/pt";
}

std::string zoom_accessible_value(double points_per_second) {
  return std::to_string(tonvel_base::saturating_cast<std::int64_t>(points_per_second)) + " points per second";
}

}  // namespace tonvel_ui::core

/*
 * Resamples the spectrogram history into a grid of levels for the waterfall. The last few columns
 * become rows, and each row holds one value per frequency point, spread evenly over lo … hi on a
 * linear or log scale. point_bins works out once which range of bins each point covers. levels
 * then takes the strongest bin in that range, raises it to the floor and maps it to 0 … 1.
 */
#include "tonvel_ui/core/wavelab/waterfall_data.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/core/wavelab/log_axis.hpp"

namespace tonvel_ui::core {

using tonvel_base::saturating_cast;

namespace {

struct PointBins {
  std::size_t first = 0;
  std::size_t last = 0;
};

// The bins each frequency point reads, computed once per call: a point
// narrower than a bin reads one bin, and neighbours may share it.
std::vector<PointBins> point_bins(std::int64_t points, double lo, double hi, bool log, double bin_width,
                                  std::int64_t last) {
  std::vector<PointBins> out(static_cast<std::size_t>(points));
  const double a = log_axis_start(lo);
  const double b = std::log(hi);
  const auto p = static_cast<double>(points);
  for (std::int64_t k = 0; k < points; ++k) {
    const auto kd = static_cast<double>(k);
    // The linear bounds are replaced when log is set; the log spacing starts at
    // log_axis_start(lo).
    double lower = lo + (hi - lo) * kd / p;
    double upper = lo + (hi - lo) * (kd + 1) / p;
    if (log) {
      lower = std::exp(a + (kd / p) * (b - a));
      upper = std::exp(a + ((kd + 1) / p) * (b - a));
    }
    // This uses the same rounding as the spectrum curve: round(lower / width) up to floor(upper /
    // width), never below first nor above last.
    const std::int64_t first =
        std::clamp<std::int64_t>(saturating_cast<std::int64_t>(std::round(lower / bin_width)), 0, last);
    const std::int64_t last_bin =
        std::min(std::max(saturating_cast<std::int64_t>(std::floor(upper / bin_width)), first), last);
    out[static_cast<std::size_t>(k)] = {static_cast<std::size_t>(first), static_cast<std::size_t>(last_bin)};
  }
  return out;
}

}  // namespace

std::vector<std::vector<float>> WaterfallBuilder::levels(const SpectrogramEngine& engine, std::int64_t slices,
                                                         std::int64_t points, double lo, double hi, bool log,
                                                         double floor_db) {
  return levels(engine.history(), engine.size(), engine.sample_rate(), slices, points, lo, hi, log, floor_db);
}

std::vector<std::vector<float>> WaterfallBuilder::levels(const SpectrumHistory& history, std::int64_t size,
                                                         double sample_rate, std::int64_t slices, std::int64_t points,
                                                         double lo, double hi, bool log, double floor_db) {
  std::vector<std::vector<float>> rows;
  const std::int64_t n = history.count();
  if (n == 0 || size <= 0 || slices <= 0) return rows;
  // A floor at or above 0 dB would fold the scale over; it counts as -1 dB.
  const double floor = floor_db < 0 ? floor_db : -1.0;
  // last is −1 when the columns are empty; per_row is then 0 and every row comes back empty.
  const std::int64_t last = static_cast<std::int64_t>(history.columns().front().size()) - 1;
  const std::int64_t per_row = last < 0 ? 0 : std::max<std::int64_t>(points, 0);
  const std::vector<PointBins> bins = point_bins(per_row, lo, hi, log, sample_rate / static_cast<double>(size), last);
  rows.reserve(static_cast<std::size_t>(std::min(n, slices)));
  // Rows take the last slices indices of ordered, so with 100 columns and 40 slices, i runs from
  // 60 to 99.
  for (std::int64_t i = std::max<std::int64_t>(0, n - slices); i < n; ++i) {
    const std::vector<float>& column = history.ordered(i);
    std::vector<float>& row = rows.emplace_back(static_cast<std::size_t>(per_row));
    for (std::size_t k = 0; k < bins.size(); ++k) {
      double v = column[bins[k].first];
      for (std::size_t j = bins[k].first + 1; j <= bins[k].last; ++j) v = std::fmax(v, column[j]);
      v = std::fmax(v, floor);
      // 0 dB maps to 1 and the floor to 0; a floor of -120 and a level of -30 give 0.75.
      row[k] = static_cast<float>(1.0 - v / floor);
    }
  }
  return rows;
}

}  // namespace tonvel_ui::core

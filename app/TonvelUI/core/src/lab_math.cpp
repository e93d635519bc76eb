#include "tonvel_ui/core/lab_math.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

std::vector<LabMath::Peak> LabMath::top_peaks(std::span<const float> spectrum, double bin_hz, std::int64_t count,
                                               double floor_db, std::int64_t min_separation) {
  std::vector<Peak> peaks;
  const std::size_t n = spectrum.size();
  if (n < 3 || count <= 0) return peaks;
  // A level equal to the floor is no peak; NaN fails every comparison, so
  // it never is one either.
  std::vector<std::size_t> candidates;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const float v = spectrum[i];
    if (floor_db < v && v >= spectrum[i - 1] && v > spectrum[i + 1]) candidates.push_back(i);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](std::size_t a, std::size_t b) { return spectrum[a] > spectrum[b]; });
  std::vector<std::size_t> taken;
  for (const std::size_t b : candidates) {
    if (static_cast<std::int64_t>(taken.size()) >= count) break;
    const bool crowded = std::any_of(taken.begin(), taken.end(), [&](std::size_t t) {
      const std::size_t distance = b > t ? b - t : t - b;
      return static_cast<std::int64_t>(distance) < min_separation;
    });
    if (crowded) continue;
    taken.push_back(b);
    const double l = spectrum[b - 1];
    const double h = spectrum[b];
    const double g = spectrum[b + 1];
    const double den = l - 2 * h + g;
    double d = 0;
    if (std::fabs(den) >= 1e-12) d = std::clamp(0.5 * (l - g) / den, -0.5, 0.5);
    peaks.push_back({bin_hz * (static_cast<double>(b) + d), h - 0.25 * (l - g) * d});
  }
  return peaks;
}

std::vector<double> LabMath::frequency_ticks(double lo, double hi, bool log) {
  std::vector<double> ticks;
  // An infinite bound would never end the decade loop; NaN bounds name no
  // axis at all.
  if (!std::isfinite(lo) || !std::isfinite(hi)) return ticks;
  if (log) {
    for (double d = std::pow(10.0, std::floor(std::log10(std::max(lo, 1.0)))); d <= hi; d *= 10) {
      for (const double t : {d, 2 * d, 5 * d})
        if (t >= lo && t <= hi) ticks.push_back(t);
    }
    return ticks;
  }
  const double raw = (hi - lo) / 8;
  const double m = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
  double step = raw;
  for (const double s : {m, 2 * m, 5 * m, 10 * m}) {
    if (s >= raw) {
      step = s;
      break;
    }
  }
  const double first = step * std::ceil(lo / step);
  // Each tick is computed afresh from the first, so rounding never builds up.
  // Where the step is too small to move a large tick (lo equal to hi far
  // from 0) the ticks would repeat almost endlessly: the first repeat ends
  // them.
  for (std::int64_t i = 0;; ++i) {
    const double t = first + static_cast<double>(i) * step;
    if (!(t <= hi) || (!ticks.empty() && t <= ticks.back())) break;
    ticks.push_back(t);
  }
  return ticks;
}

std::optional<double> LabMath::period(std::span<const float> samples, float level) {
  std::optional<double> first;
  double last = 0;
  std::int64_t crossings = 0;
  std::size_t j = 1;
  while (j < samples.size()) {
    const float a = samples[j - 1];
    const float b = samples[j];
    if (a < level && level <= b) {
      // The fraction in single precision, as the scopes compute it.
      const float fraction = (level - a) / (b - a);
      const double p = static_cast<double>(j - 1) + static_cast<double>(fraction);
      if (!first) {
        first = p;
      } else {
        ++crossings;
        last = p;
      }
      // The scan resumes two samples past the crossing's whole part, so a
      // fraction that rounded up to 1 skips a sample.
      j = tonvel_base::saturating_cast<std::size_t>(std::floor(p)) + 2;
      continue;
    }
    ++j;
  }
  if (!first || crossings < 1) return std::nullopt;
  return (last - *first) / static_cast<double>(crossings);
}

LabMath::Stats LabMath::stats(std::span<const float> samples) {
  if (samples.empty()) return {};
  float peak = 0;
  double sum = 0;
  double squares = 0;
  for (const float s : samples) {
    peak = std::max(peak, std::fabs(s));
    sum += s;
    squares += static_cast<double>(s) * s;
  }
  const auto n = static_cast<double>(samples.size());
  return {peak, std::sqrt(squares / n), sum / n};
}

}  // namespace tonvel_ui::core

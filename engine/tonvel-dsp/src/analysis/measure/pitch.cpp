/*
 * Estimates pitch from a cumulative-mean-normalised difference function. The first W = n − E
 * samples are compared with copies shifted by each lag up to E. The chosen lag is the first one
 * that dips below kThreshold, followed down to its local minimum, or otherwise the deepest lag. A
 * parabola through its neighbours refines that lag, the frequency is rate divided by the refined
 * lag, and the confidence is one minus the dip.
 */
#include "tonvel_dsp/analysis/measure/pitch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_dsp::analysis::measure {
namespace {

// A dip of the normalised difference below this is taken as the period.
constexpr double kThreshold = 0.1;
// Without such a dip, the deepest point must be at least this deep.
constexpr double kFallbackLimit = 0.35;

}  // namespace

std::optional<PitchEstimate> estimate_pitch(std::span<const float> x, float rate, float min_hz,
                                            float max_hz) {
  using tonvel_base::saturating_cast;
  const double R = rate;
  const size_t n = x.size();
  // For rate 48000, min_hz 50 and max_hz 1000, the lag bounds are largest 960 and smallest 48; a
  // smallest of 0, 1 or 2 becomes 2.
  const uint64_t largest = saturating_cast<uint64_t>(std::ceil(R / std::fmax(double(min_hz), 1.0)));
  uint64_t smallest = saturating_cast<uint64_t>(
      std::floor(R / std::fmax(double(max_hz), double(min_hz) + 1.0)));
  if (smallest < 3) smallest = 2;
  // E is capped at n/2, so W ≥ E and x[i + tau] stays inside x; for n = 1000 this gives E = 500.
  const size_t E = static_cast<size_t>(std::min<uint64_t>(n / 2, largest));
  if (smallest + 2 >= E) return std::nullopt;
  const size_t m = static_cast<size_t>(smallest);

  const size_t W = n - E;
  double energy = 0.0;
  for (size_t i = 0; i < W; ++i) energy += static_cast<double>(x[i]) * x[i];
  // A compared segment whose mean square is below 1e-10 counts as silence.
  if (energy / static_cast<double>(W) < 1e-10) return std::nullopt;

  // d'(τ) for τ = 0 .. E.
  std::vector<double> dn(E + 1);
  dn[0] = 1.0;
  double running = 0.0;
  for (size_t tau = 1; tau <= E; ++tau) {
    double d = 0.0;
    for (size_t i = 0; i < W; ++i) {
      const double diff = x[i] - x[i + tau];  // the difference in float
      d += diff * diff;
    }
    running += d;
    // Dividing by the running mean makes dn near 1 at lags with no correlation and near 0 at a
    // period.
    dn[tau] = running > 0.0 ? d * static_cast<double>(tau) / running : 1.0;
  }

  size_t tau = 0;
  for (size_t t = m; t < E; ++t) {
    if (dn[t] < kThreshold) {
      tau = t;
      while (tau + 1 < E && dn[tau + 1] < dn[tau]) ++tau;
      break;
    }
  }
  if (tau == 0) {
    tau = m;
    for (size_t t = m + 1; t < E; ++t) {
      if (dn[t] < dn[tau]) tau = t;
    }
    if (dn[tau] > kFallbackLimit) return std::nullopt;
  }

  // tau is at least m ≥ 2, so tau − 1 is a valid index; the right neighbour is clamped to E.
  const double a = dn[tau - 1];
  const double b = dn[tau];
  const double c = dn[std::min(tau + 1, E)];
  const double den = a + c - 2.0 * b;
  const double delta = std::fabs(den) < 1e-12 ? 0.0 : tonvel_base::clamp((a - c) * 0.5 / den, -0.5, 0.5);
  return PitchEstimate{static_cast<float>(R / (static_cast<double>(tau) + delta)),
                       static_cast<float>(tonvel_base::clamp(1.0 - b, 0.0, 1.0))};
}

}  // namespace tonvel_dsp::analysis::measure

/*
 * Converts a block from one sample rate to another by windowed-sinc interpolation. The constructor
 * fills a table with one half of a Kaiser-windowed sinc kernel. process reads that table, linearly
 * interpolated, at each input sample's distance from every output position, and narrows the kernel
 * by cutoff_ when the rate falls.
 */
#include "tonvel_dsp/analysis/resample/resampler.hpp"

#include <algorithm>
#include <cmath>

#include "core/bessel_i0.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::analysis::resample {
namespace {

constexpr double kBeta = 10.0;
// Stops the I0 series once a term falls below 1e-17 of the sum, which is finer than double
// precision.
constexpr double kI0Tolerance = 1e-17;

}  // namespace

Resampler::Resampler(uint32_t source_rate, uint32_t target_rate)
    : table_(kTableSize),
      src_(std::max<uint32_t>(source_rate, 1)),
      dst_(std::max<uint32_t>(target_rate, 1)) {
  using tonvel_base::kPi;
  const double i0_beta = core::bessel_i0(kBeta, kI0Tolerance);
  const double crossings = static_cast<double>(kCrossings);
  for (size_t i = 0; i < kTableSize; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(kPointsPerCrossing);
    // Entries at or past the last zero crossing stay zero, so the kernel ends there.
    if (x >= crossings) {
      table_[i] = 0.0f;
      continue;
    }
    const double sinc = i == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
    const double r = x / crossings;
    // Kaiser window: 1 at the centre and 1/I0(kBeta) at the edge; fmax stops rounding from putting
    // a negative under the root.
    const double w = core::bessel_i0(kBeta * std::sqrt(std::fmax(1.0 - r * r, 0.0)), kI0Tolerance) / i0_beta;
    table_[i] = static_cast<float>(sinc * w);
  }
  // Below kPassband only when the rate falls: 48000 to 24000 gives 0.5·kPassband.
  cutoff_ = std::min(static_cast<double>(dst_) / static_cast<double>(src_), 1.0) * kPassband;
}

std::vector<float> Resampler::process(std::span<const float> x) const {
  if (src_ == dst_) return std::vector<float>(x.begin(), x.end());
  const size_t n = x.size();
  __extension__ using u128 = unsigned __int128;
  // The 128-bit product keeps n·dst_ from overflowing before the rounded-up division.
  const u128 scaled = static_cast<u128>(n) * dst_;
  const size_t M = static_cast<size_t>((scaled + src_ - 1) / src_);
  std::vector<float> out(M);
  if (n == 0) return out;
  // Input samples on each side of the output position that the kernel reaches.
  const int64_t G = static_cast<int64_t>(std::ceil(static_cast<double>(kCrossings) / cutoff_));
  const double step = static_cast<double>(src_) / static_cast<double>(dst_);
  const double points = static_cast<double>(kPointsPerCrossing);
  const int64_t last = static_cast<int64_t>(n) - 1;
  const size_t table_last = kTableSize - 1;
  // Multiplying by cutoff_ cancels the area the widened kernel gains, so the DC gain stays near 1.
  const float gain = static_cast<float>(cutoff_);
  for (size_t j = 0; j < M; ++j) {
    const double t = step * static_cast<double>(j);
    const int64_t c = static_cast<int64_t>(std::floor(t));
    const int64_t from = std::max<int64_t>(c - G + 1, 0);
    const int64_t to = std::min<int64_t>(c + G, last);
    float sum = 0.0f;
    for (int64_t k = from; k <= to; ++k) {
      const double u = cutoff_ * std::fabs(t - static_cast<double>(k)) * points;
      const double fu = std::floor(u);
      // Also keeps idx + 1 inside the table.
      if (fu >= static_cast<double>(table_last)) continue;
      const size_t idx = static_cast<size_t>(fu);
      const float w = table_[idx] + (table_[idx + 1] - table_[idx]) * static_cast<float>(u - fu);
      sum += x[static_cast<size_t>(k)] * w;
    }
    out[j] = sum * gain;
  }
  return out;
}

}  // namespace tonvel_dsp::analysis::resample

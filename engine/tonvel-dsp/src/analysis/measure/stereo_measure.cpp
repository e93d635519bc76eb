/*
 * Sums products and squares over the shorter channel in one pass, then derives the correlation
 * coefficient, an RMS balance in −1..1 that is positive when the right channel is louder, and mid
 * and side RMS. Empty input gives zeros, because the divisor is at least 1.
 */
#include "tonvel_dsp/analysis/measure/stereo_measure.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_dsp::analysis::measure {

StereoMeasure stereo_measure(std::span<const float> left, std::span<const float> right) {
  const size_t count = std::min(left.size(), right.size());
  double slr = 0.0, sll = 0.0, srr = 0.0, sm = 0.0, ss = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double l = left[i];
    const double r = right[i];
    slr += l * r;
    sll += l * l;
    srr += r * r;
    const double mid = (l + r) / 2.0;
    const double side = (l - r) / 2.0;
    sm += mid * mid;
    ss += side * side;
  }
  const double c = static_cast<double>(std::max<size_t>(count, 1));
  const double root = std::sqrt(srr * sll);
  const double rl = std::sqrt(sll / c);
  const double rr = std::sqrt(srr / c);
  StereoMeasure out;
  out.correlation = root > 1e-20 ? static_cast<float>(slr / root) : 0.0f;
  // For example, rl = 0.1 and rr = 0.3 give a balance of 0.2/0.4 = 0.5.
  out.balance = rr + rl > 1e-12 ? static_cast<float>((rr - rl) / (rr + rl)) : 0.0f;
  out.mid_rms = static_cast<float>(std::sqrt(sm / c));
  out.side_rms = static_cast<float>(std::sqrt(ss / c));
  return out;
}

}  // namespace tonvel_dsp::analysis::measure

/*
 * build sums the sine/cosine harmonic pairs into one table, then builds a further table for each
 * halving of the harmonic count, down to 1. read picks the first table whose count fits below
 * Nyquist at the increment, then interpolates linearly.
 */
#include "tonvel_dsp/osc/wavetable.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_dsp::osc {

Wavetable Wavetable::from_harmonics(std::span<const float> amplitudes) {
  std::vector<std::pair<float, float>> pairs;
  pairs.reserve(amplitudes.size());
  for (float a : amplitudes) pairs.emplace_back(a, 0.0f);
  return build(pairs);
}

Wavetable Wavetable::build(std::span<const std::pair<float, float>> pairs) {
  Wavetable wt;
  // With no pairs, one all-zero table is still built, so read always finds a level.
  size_t a = pairs.empty() ? 1 : std::min(pairs.size(), kMaxHarmonics);
  for (;;) {
    std::vector<float> table(kTableSize, 0.0f);
    const size_t top = std::min(a, pairs.size());
    for (size_t k = 1; k <= top; ++k) {
      const auto [sine, cosine] = pairs[k - 1];
      if (sine == 0.0f && cosine == 0.0f) continue;
      const double step = static_cast<double>(k) * tonvel_base::kTwoPi;
      for (size_t j = 0; j < kPoints; ++j) {
        const double phi = step * static_cast<double>(j) / 2048.0;
        // Each harmonic is rounded to float before it is added.
        table[j] += static_cast<float>(std::sin(phi) * sine + std::cos(phi) * cosine);
      }
    }
    // The point after the last copies the first, so t[i + 1] at i = 2047 needs no wrap.
    table[kPoints] = table[0];
    wt.levels.push_back(std::move(table));
    wt.harmonic_counts.push_back(a);
    if (a == 1) break;
    // Counts halve by integer division: 100 harmonics give tables of 100, 50, 25, 12, 6, 3 and 1.
    a /= 2;
  }
  return wt;
}

float Wavetable::read(float phase, float increment) const {
  if (levels.empty()) return 0.0f;
  // Harmonics that stay below Nyquist at this increment.
  const size_t limit =
      tonvel_base::saturating_cast<uint32_t>(std::floor(0.5f / std::fmax(increment, 1e-9f)));
  size_t level = levels.size() - 1;
  for (size_t i = 0; i < harmonic_counts.size(); ++i) {
    if (harmonic_counts[i] <= limit) {
      level = i;
      break;
    }
  }
  const std::vector<float>& t = levels[level];
  const float x = phase * 2048.0f;
  const uint32_t i = std::min<uint32_t>(tonvel_base::saturating_cast<uint32_t>(std::floor(x)), 2047);
  return t[i] + (x - static_cast<float>(i)) * (t[i + 1] - t[i]);
}

}  // namespace tonvel_dsp::osc

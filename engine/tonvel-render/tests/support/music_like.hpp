#pragma once
// A deterministic test signal that codes like music rather than like a
// test tone: a few decaying partials of changing notes, a slow amplitude
// swell and a little noise, so that predictors, partitions and Rice
// parameters all vary from block to block.

#include <cmath>
#include <cstdint>
#include <vector>

#include "tonvel_base/pi.hpp"

namespace tonvel_render::testing {

// `channels` integer channels of `frames` samples at `bits` bits, peaking
// near half of full scale.
inline std::vector<std::vector<int32_t>> music_like(uint32_t channels, uint64_t frames,
                                                    uint32_t rate, uint32_t bits,
                                                    uint64_t seed = 1) {
  using tonvel_base::kPi;
  const double full = std::ldexp(1.0, static_cast<int>(bits) - 1) - 1.0;
  std::vector<std::vector<int32_t>> out(channels, std::vector<int32_t>(frames));
  uint64_t noise = seed * 0x9E3779B97F4A7C15ull + 1;
  const uint64_t note_length = rate / 4 + 1;  // a new note every quarter second
  for (uint64_t i = 0; i < frames; ++i) {
    const uint64_t note = i / note_length;
    const double t = static_cast<double>(i % note_length) / rate;
    const double f0 = 110.0 * std::pow(2.0, static_cast<double>((note * 7 + seed) % 24) / 12.0);
    const double swell = 0.6 + 0.4 * std::sin(2 * kPi * 0.1 * static_cast<double>(i) / rate);
    for (uint32_t c = 0; c < channels; ++c) {
      double v = 0.0;
      for (int h = 1; h <= 4; ++h) {
        v += std::exp(-3.0 * t * h) / h * std::sin(2 * kPi * f0 * h * t + c * 0.3 * h);
      }
      noise = noise * 6364136223846793005ull + 1442695040888963407ull;
      const double n = static_cast<double>(static_cast<int64_t>(noise >> 40) - (1 << 23)) / (1 << 23);
      const double x = 0.25 * swell * v + 0.002 * n;
      out[c][i] = static_cast<int32_t>(std::lround(x * full));
    }
  }
  return out;
}

}  // namespace tonvel_render::testing

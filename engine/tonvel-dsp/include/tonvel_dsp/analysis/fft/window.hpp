#pragma once
// Periodic analysis windows (denominator L, not L - 1), computed in double and
// stored as float.

#include <cstdint>
#include <span>

namespace tonvel_dsp::analysis::fft {

struct Window {
  static constexpr uint8_t kRectangular = 0;
  static constexpr uint8_t kHann = 1;
  static constexpr uint8_t kBlackman = 2;
  static constexpr uint8_t kBlackmanHarris = 3;  // four-term; every kind above 3 as well

  uint8_t kind = kHann;

  // Writes the window of length out.size() into out.
  static void fill(uint8_t kind, std::span<float> out);
};

}  // namespace tonvel_dsp::analysis::fft

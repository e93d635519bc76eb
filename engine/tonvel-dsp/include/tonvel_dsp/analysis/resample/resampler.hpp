#pragma once
// Whole-buffer sample-rate conversion between integer rates with a
// Kaiser-windowed sinc (β = 10, 32 zero crossings each side). The kernel is
// tabulated at 512 points per zero crossing and read with linear
// interpolation. The first output sample is aligned with the first input
// sample; the tail is not padded.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_dsp::analysis::resample {

class Resampler {
 public:
  static constexpr size_t kPointsPerCrossing = 512;
  static constexpr size_t kCrossings = 32;
  static constexpr size_t kTableSize = kPointsPerCrossing * kCrossings + 1;
  // Fraction of the lower Nyquist frequency kept by the anti-aliasing filter.
  static constexpr double kPassband = 0.945;

  // Rates in Hz; 0 counts as 1.
  Resampler(uint32_t source_rate, uint32_t target_rate);

  // The buffer at the target rate: ceil(n · target / source) samples.
  std::vector<float> process(std::span<const float> input) const;

  double cutoff() const { return cutoff_; }
  uint32_t source_rate() const { return src_; }
  uint32_t target_rate() const { return dst_; }
  const std::vector<float>& table() const { return table_; }

 private:
  std::vector<float> table_;
  double cutoff_;
  uint32_t src_;
  uint32_t dst_;
};

}  // namespace tonvel_dsp::analysis::resample

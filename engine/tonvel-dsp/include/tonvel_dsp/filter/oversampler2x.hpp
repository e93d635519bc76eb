#pragma once
// Two-times oversampling with half-band FIR filters (a Kaiser-windowed sinc,
// β = 8, normalised to unit gain at 0 Hz). A round trip up, shape, down delays
// the signal by (n - 1) / 2 samples at the base rate.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/filter/fir.hpp"

namespace tonvel_dsp::filter {

struct Oversampler2x {
  Fir up;    // interpolator
  Fir down;  // decimator

  // n must be odd (31 and 17 are the counts in use).
  static Oversampler2x with_taps(uint32_t n);
  // The taps that with_taps gives both filters.
  static std::vector<float> half_band_taps(uint32_t n);

  // Two samples at twice the rate: zero stuffing with gain 2.
  std::array<float, 2> upsample(float x) { return {up.process(2.0f * x), up.process(0.0f)}; }

  // One sample at the base rate; the odd sample is only stored.
  float downsample(float s0, float s1) {
    const float out = down.process(s0);
    down.push(s1);
    return out;
  }

  // Most base-rate samples one block sum covers; the block forms take
  // longer spans in pieces of this size.
  static constexpr uint32_t kMaxBlock = 128;
  // Largest tap count the block forms compute as block sums; other filters
  // (even or larger counts) step sample by sample.
  static constexpr uint32_t kMaxBlockTaps = 63;

  // Block form of upsample: for each x[j] in turn, the two samples go to
  // even[j] and odd[j]. The results are those of upsample, bit for bit. The
  // zero-stuffed samples only add ±0 to a sum, which never changes it (a sum
  // that starts at +0 can never become −0), so the sums skip them; and the
  // outputs of a block are computed side by side, each over its taps in
  // order. even and odd hold at least x.size() samples.
  void upsample_block(std::span<const float> x, std::span<float> even, std::span<float> odd);

  // Block form of downsample: out[j] = downsample(even[j], odd[j]) in turn.
  // even and odd hold at least out.size() samples.
  void downsample_block(std::span<const float> even, std::span<const float> odd,
                        std::span<float> out);

  // Zeroes both histories.
  void clear() {
    up.clear();
    down.clear();
  }
};

}  // namespace tonvel_dsp::filter

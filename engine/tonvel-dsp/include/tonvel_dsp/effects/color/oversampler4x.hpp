#pragma once
// Four-times oversampling for a waveshaper: two cascaded two-times stages, an
// outer one of 31 taps and an inner one of 17. The chain has unit gain at
// low frequencies and delays the signal by 15 + 4 = 19 samples at the base
// rate.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tonvel_dsp/filter/oversampler2x.hpp"

namespace tonvel_dsp::filter {

class Oversampler4x {
 public:
  static constexpr uint32_t kOuterTaps = 31;
  static constexpr uint32_t kInnerTaps = 17;
  // Base-rate delay of the round trip: (31 - 1) / 2 + (17 - 1) / 4.
  static constexpr uint32_t kLatency = 19;

  Oversampler4x()
      : outer_(Oversampler2x::with_taps(kOuterTaps)), inner_(Oversampler2x::with_taps(kInnerTaps)) {}

  // One base-rate output for input x; `shape` runs four times, at four times
  // the rate.
  template <typename Shape>
  float process(float x, Shape&& shape) {
    return step(outer_, x, [this, &shape](float v) { return step(inner_, v, shape); });
  }

  // process for each sample of x in turn, in place, with the same results
  // bit for bit. Each stage filters a whole piece of the block at once, and
  // `shape` (a pure function of one sample) runs on the 4x-rate samples in
  // between.
  template <typename Shape>
  void process_block(std::span<float> x, Shape&& shape) {
    // Base-rate samples per piece: the inner stage sees twice as many.
    constexpr size_t kPiece = Oversampler2x::kMaxBlock / 2;
    std::array<float, kPiece> even, odd;
    std::array<float, 2 * kPiece> twice, inner_even, inner_odd;
    for (size_t at = 0; at < x.size(); at += kPiece) {
      const std::span<float> part = x.subspan(at, std::min(kPiece, x.size() - at));
      const size_t m = part.size();
      outer_.upsample_block(part, even, odd);
      for (size_t j = 0; j < m; ++j) {
        twice[2 * j] = even[j];
        twice[2 * j + 1] = odd[j];
      }
      const std::span<float> inner = std::span(twice).first(2 * m);
      inner_.upsample_block(inner, inner_even, inner_odd);
      for (size_t j = 0; j < 2 * m; ++j) {
        inner_even[j] = shape(inner_even[j]);
        inner_odd[j] = shape(inner_odd[j]);
      }
      inner_.downsample_block(inner_even, inner_odd, inner);
      for (size_t j = 0; j < m; ++j) {
        even[j] = twice[2 * j];
        odd[j] = twice[2 * j + 1];
      }
      outer_.downsample_block(even, odd, part);
    }
  }

  // Zeroes the histories of both stages.
  void clear() {
    outer_.clear();
    inner_.clear();
  }

  // One two-times step of a stage: up-sample v, shape both samples,
  // decimate back to one.
  template <typename Shape>
  static float step(Oversampler2x& stage, float v, Shape&& shape) {
    const auto up = stage.upsample(v);
    const float b0 = shape(up[0]);
    const float b1 = shape(up[1]);
    return stage.downsample(b0, b1);
  }

 private:
  Oversampler2x outer_;
  Oversampler2x inner_;
};

}  // namespace tonvel_dsp::filter

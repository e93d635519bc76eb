#pragma once
// Four-times oversampling for a waveshaper: two cascaded two-times stages, an
// outer one of 31 taps and an inner one of 17. The chain has unit gain at
// low frequencies and delays the signal by 15 + 4 = 19 samples at the base
// rate.

#include <cstdint>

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

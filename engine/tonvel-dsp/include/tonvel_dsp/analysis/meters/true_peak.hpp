#pragma once
// True-peak detection: the peak of the signal between its samples, found by
// 4x polyphase interpolation (a 48-tap Kaiser-windowed sinc split into four
// 12-tap phases). At 176 kHz and above the samples are already dense enough
// and only the sample peak is tracked.

#include <array>
#include <cstdint>
#include <span>

namespace tonvel_dsp::analysis::meters {

class TruePeak {
 public:
  static constexpr uint32_t kPhases = 4;
  static constexpr uint32_t kTaps = 12;
  // Interpolation runs only below this rate.
  static constexpr float kMaxInterpolatedRate = 176000.0f;

  explicit TruePeak(float rate);

  void process(std::span<const float> samples);

  // The running peak (linear); NaN samples never raise it.
  float peak() const { return peak_; }
  bool active() const { return active_; }
  const std::array<std::array<float, kTaps>, kPhases>& taps() const { return taps_; }

 private:
  std::array<std::array<float, kTaps>, kPhases> taps_;
  // The same taps tap by tap, the four phases side by side: the phases are
  // summed together in one vector.
  std::array<std::array<float, kPhases>, kTaps> by_tap_;
  // The last kTaps samples, each kept twice kTaps apart so that they always
  // lie side by side, newest last, ending at history_[write_ + kTaps].
  std::array<float, 2 * kTaps> history_{};
  uint32_t write_ = 0;
  float peak_ = 0.0f;
  bool active_;
};

// The true peak of a buffer in dBTP (-200 for silence); the interpolator is
// flushed with 12 zeros after the samples.
float true_peak_dbtp(std::span<const float> samples, float rate);

}  // namespace tonvel_dsp::analysis::meters

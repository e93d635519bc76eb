#pragma once
// Levels of finished audio (sample peak, true peak, RMS, integrated
// loudness) and its normalisation to a peak, true-peak or loudness target.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tonvel_render/audio_data.hpp"

namespace tonvel_render::render {

// Levels of audio; -200 stands for "none" or "not measurable".
struct Levels {
  double integrated_lufs = -200.0;
  float peak_db = -200.0f;
  float true_peak_dbtp = -200.0f;
  float rms_db = -200.0f;
};

Levels measure_levels(const AudioData& audio);

// The levels of audio that arrives a piece at a time: after the last piece,
// `levels` is exactly what measure_levels gives for the whole.
class LevelMeter {
 public:
  LevelMeter(std::uint32_t channels, std::uint32_t sample_rate);
  LevelMeter(LevelMeter&&) noexcept;
  LevelMeter& operator=(LevelMeter&&) noexcept;
  ~LevelMeter();

  // `frames` frames, one slice per channel.
  void add(std::span<const float* const> channels, std::uint64_t frames);
  Levels levels() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct PeakTarget {
  double dbfs = 0.0;
};
struct TruePeakTarget {
  double dbtp = 0.0;
};
struct LoudnessTarget {
  double lufs = -16.0;
  // The true peak never ends above this, in dBTP.
  double ceiling_dbtp = -1.0;
};
using NormalizeTarget = std::variant<PeakTarget, TruePeakTarget, LoudnessTarget>;

// The gain in dB that brings audio of these levels to the target, or why
// there is none.
[[nodiscard]] std::expected<double, std::string> normalization_gain(const Levels& levels,
                                                                    const NormalizeTarget& target);

// The linear factor by which samples are multiplied for a gain in dB
// (computed in double precision, applied in single precision).
float gain_factor(double gain_db);

// Scales every sample to reach the target; returns the gain applied in dB,
// or why nothing was applied (the audio is then unchanged).
[[nodiscard]] std::expected<double, std::string> normalize(AudioData& audio, const NormalizeTarget& target);

}  // namespace tonvel_render::render

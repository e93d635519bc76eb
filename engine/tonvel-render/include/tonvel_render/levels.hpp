#pragma once
// Levels of finished audio (sample peak, true peak, RMS, integrated
// loudness) and its normalisation to a peak, true-peak or loudness target.

#include <expected>
#include <string>
#include <variant>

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

// Scales every sample to reach the target; returns the gain applied in dB,
// or why nothing was applied (the audio is then unchanged).
std::expected<double, std::string> normalize(AudioData& audio, const NormalizeTarget& target);

}  // namespace tonvel_render::render

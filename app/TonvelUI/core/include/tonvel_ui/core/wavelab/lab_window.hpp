#pragma once
// One window of frames handed to a wave lab tool: two equally long channels,
// oldest sample first, their rate, whether they came live from the engine's
// scope tap, and a stamp that tells a new window from one already seen (the
// tap's count of frames written for a live window, the first frame's index
// for an offline one).

#include <cstdint>
#include <vector>

namespace tonvel_ui::core {

// A sample whose magnitude is at most this counts as digital silence.
inline constexpr float kSilenceLevel = 1e-7f;

struct LabWindow {
  std::vector<float> left;
  std::vector<float> right;
  double sample_rate = 48000;
  bool is_live = false;
  std::uint64_t stamp = 0;

  // (left + right) × 0.5 per frame, in single precision.
  std::vector<float> mono() const;
  // No sample of either side above kSilenceLevel in magnitude.
  bool is_silent() const;
  // Where the newest frame ends, counted in the stamp's frames: the stamp
  // of a live window, the first frame's index plus the length of an
  // offline one. Windows that end alike show the same newest frame.
  std::int64_t end() const;

  bool operator==(const LabWindow&) const = default;
};

}  // namespace tonvel_ui::core

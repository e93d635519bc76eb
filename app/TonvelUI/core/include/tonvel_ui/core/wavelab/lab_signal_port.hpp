#pragma once
// What a wave lab tool that keeps a history of windows (the spectrogram, the
// waterfall) asks of the one signal source: the caption of the selected
// source, whether the display is frozen, and the newest window of a number
// of frames. The models' signal source implements it; tests hand in windows
// of their own.

#include <cstdint>
#include <optional>
#include <string>

#include "tonvel_ui/core/wavelab/lab_window.hpp"

namespace tonvel_ui::core {

class LabSignalPort {
 public:
  virtual ~LabSignalPort() = default;
  // Changes whenever the selected source changes.
  virtual std::string title() const = 0;
  virtual bool hold() const = 0;
  // Exactly `frames` frames on both sides, or none when the source has
  // nothing to show.
  virtual std::optional<LabWindow> window(std::int64_t frames) = 0;
};

}  // namespace tonvel_ui::core

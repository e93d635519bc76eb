#pragma once
// The stretch of the document's preview audio that the assistant measures
// when the model inspects the spectrum around a time, and the text of the
// measurement it is given.

#include <cstdint>
#include <optional>
#include <string>

#include "tonvel_bridge/measurement.hpp"

namespace tonvel_ui::core {

// Audio of at most this many frames is too short to measure.
inline constexpr std::int64_t kMinSpectrumFramesExclusive = 4096;
// The longest window measured.
inline constexpr std::int64_t kMaxSpectrumWindowFrames = 32768;
// Harmonics listed at most.
inline constexpr std::size_t kMaxSpectrumHarmonics = 12;

struct SpectrumWindow {
  std::int64_t start = 0;
  std::int64_t frames = 0;

  bool operator==(const SpectrumWindow&) const = default;
};

// The window of audio with `frames` frames at `sample_rate` centred on
// `at_seconds`: min(frames, 32768) frames, starting half of that before the
// centre frame (trunc(at_seconds × sample_rate), saturated to 64 bits) and
// held inside the audio, so a time past the end gives the last frames.
// None for audio of 4096 frames or fewer.
std::optional<SpectrumWindow> spectrum_window(std::int64_t frames, double sample_rate, double at_seconds);

// The JSON text the model reads for a measurement of that window: where it
// starts (seconds), its length, the rate, peak, RMS, pitch confidence and the
// first 12 harmonics, plus the fundamental, THD and noise floor when they
// were measured.
std::string spectrum_text(const SpectrumWindow& window, double sample_rate,
                          const tonvel_bridge::Measurement& measurement);

}  // namespace tonvel_ui::core

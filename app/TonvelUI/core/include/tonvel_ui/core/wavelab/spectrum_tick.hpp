#pragma once
// One redraw of the spectrum tool: the newest window of the source is
// analysed with the chosen FFT size and window, folded into the running
// average and the peak hold, and the strongest peaks of the average are
// picked. The settings' offered values and ranges stand here beside the
// defaults, so that a stored value no control offers is read as one that
// works.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_ui/core/lab_math.hpp"
#include "tonvel_ui/core/wavelab/lab_window.hpp"
#include "tonvel_ui/core/wavelab/spectrum_accumulator.hpp"

namespace tonvel_ui::core {

struct SpectrumSettings {
  // Frames per FFT: one of TonvelAnalysis::kFFTSizes.
  std::int64_t size = 4096;
  // An FFTWindow code; one that names no window counts as Hann.
  std::int32_t window_raw = 1;
  bool log_axis = true;
  bool peak_hold = false;
  // 0 shows each spectrum as it comes; 0.95 mixes in 5 % of each.
  double averaging = 0.5;
  // Bottom of the level axis, dB.
  double floor_db = -120;
  // 0 both channels (their mean), 1 left, 2 right.
  std::int64_t channel = 0;
};

// The floors the tool bar offers, dB.
inline constexpr std::array<double, 4> kSpectrumFloors{-60, -90, -120, -150};
inline constexpr double kSpectrumAveragingMax = 0.95;
// The window codes and channels the tool bar offers.
inline constexpr std::array<std::int64_t, 4> kSpectrumWindowCodes{0, 1, 2, 3};
inline constexpr std::array<std::int64_t, 3> kSpectrumChannels{0, 1, 2};

// The window a stored code names, Hann for any other code.
tonvel_bridge::FFTWindow fft_window_or_hann(std::int32_t raw);

// What one redraw shows: the plot's data, or the empty state (`silent`:
// the source gave silent samples).
struct SpectrumFrame {
  std::vector<float> averaged;
  std::vector<float> hold;
  // Strongest first: at most five, 20 dB above the floor, 3 bins apart.
  std::vector<LabMath::Peak> peaks;
  double sample_rate = 48000;
  std::int64_t size = 4096;
};
struct SpectrumTick {
  std::optional<SpectrumFrame> frame;
  bool silent = false;
};

// Restarts the average and hold: the FFT size, window, channel and the
// source's title, "4096-1-0-Rendered master".
std::string spectrum_key(const SpectrumSettings& settings, const std::string& title);

// No window: the empty state, not silent; a silent window: silent; a
// spectrum the analysis refuses (a size it does not take): not silent.
SpectrumTick spectrum_tick(const std::optional<LabWindow>& window, const SpectrumSettings& settings,
                           const std::string& title, SpectrumAccumulator& accumulator);

}  // namespace tonvel_ui::core

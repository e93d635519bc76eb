/*
 * Runs one analysis step for the spectrum view. It takes the chosen channel's samples from the
 * captured window, gets their dB spectrum, feeds it to the caller's SpectrumAccumulator, and packs
 * the averaged and hold curves with the top peaks into a SpectrumFrame. The accumulator must be
 * the same object on every call. Its key, built from size, window, channel and title, restarts the
 * averaging whenever any of them changes.
 */
#include "tonvel_ui/core/wavelab/spectrum_tick.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_ui::core {

namespace {

// Peaks of the average worth naming: this far above the floor, this many
// bins apart, this many of them.
constexpr double kPeakMarginDb = 20;
constexpr std::int64_t kPeakSeparationBins = 3;
constexpr std::int64_t kPeakCount = 5;
constexpr double kDefaultAveraging = 0.5;

// The weight of a new spectrum: 1 − the averaging amount, the amount held
// within what the slider offers.
double alpha_of(double averaging) {
  // A NaN or infinite amount falls back to 0.5. An amount of 0 gives an alpha of 1, so each frame
  // replaces the average.
  const double a = std::isfinite(averaging) ? averaging : kDefaultAveraging;
  return 1.0 - std::clamp(a, 0.0, kSpectrumAveragingMax);
}

}  // namespace

tonvel_bridge::FFTWindow fft_window_or_hann(std::int32_t raw) {
  return tonvel_bridge::fft_window_from_raw(raw).value_or(tonvel_bridge::FFTWindow::Hann);
}

std::string spectrum_key(const SpectrumSettings& settings, const std::string& title) {
  // Size 4096, window 2, channel 0 and title x give "4096-2-0-x".
  return std::to_string(settings.size) + "-" + std::to_string(settings.window_raw) + "-" +
         std::to_string(settings.channel) + "-" + title;
}

SpectrumTick spectrum_tick(const std::optional<LabWindow>& window, const SpectrumSettings& settings,
                           const std::string& title, SpectrumAccumulator& accumulator) {
  // With no window or a failed FFT, the result is no frame and false. A silent window gives no
  // frame and true. In all three cases the accumulator is left untouched.
  if (!window) return {std::nullopt, false};
  if (window->is_silent()) return {std::nullopt, true};
  // Mono is built only when the channel is neither 1 nor 2.
  const std::vector<float> mono =
      settings.channel == 1 || settings.channel == 2 ? std::vector<float>{} : window->mono();
  const std::vector<float>& samples = settings.channel == 1   ? window->left
                                      : settings.channel == 2 ? window->right
                                                              : mono;
  const std::optional<std::vector<float>> db =
      tonvel_bridge::TonvelAnalysis::spectrum(samples, fft_window_or_hann(settings.window_raw));
  if (!db) return {std::nullopt, false};
  accumulator.update(*db, window->stamp, spectrum_key(settings, title), alpha_of(settings.averaging),
                     settings.peak_hold);

  SpectrumFrame frame;
  frame.averaged = accumulator.averaged_db();
  frame.hold = accumulator.hold();
  frame.sample_rate = window->sample_rate;
  frame.size = settings.size;
  const double bin_hz = window->sample_rate / static_cast<double>(settings.size);
  frame.peaks =
      LabMath::top_peaks(frame.averaged, bin_hz, kPeakCount, settings.floor_db + kPeakMarginDb, kPeakSeparationBins);
  return {std::move(frame), false};
}

}  // namespace tonvel_ui::core

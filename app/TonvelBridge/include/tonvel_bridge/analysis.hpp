#pragma once
// Stateless measurements of sample buffers the caller holds: a magnitude
// spectrum, a mono measurement, a stereo measurement and loudness. None of
// them fails: every problem (a buffer of the wrong length, nothing to
// measure, an answer that cannot be read) gives no value. Any thread may
// call them, concurrently.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tonvel_bridge/measurement.hpp"

namespace tonvel_bridge {

// The window applied before the FFT; the value is the library's code.
enum class FFTWindow : std::int32_t { Rectangular = 0, Hann = 1, Blackman = 2, BlackmanHarris = 3 };

struct FFTWindowInfo {
  FFTWindow window;
  std::string_view title;
  // Width of the main lobe in FFT bins.
  double main_lobe_bins;
};

// Every window, in the order the user is offered them.
inline constexpr std::array<FFTWindowInfo, 4> kFFTWindows{{
    {FFTWindow::Rectangular, "Rectangular", 2},
    {FFTWindow::Hann, "Hann", 4},
    {FFTWindow::Blackman, "Blackman", 6},
    {FFTWindow::BlackmanHarris, "Blackman-Harris", 8},
}};

// Codes 0…3 only.
std::optional<FFTWindow> fft_window_from_raw(std::int32_t raw);
const FFTWindowInfo& fft_window_info(FFTWindow window);

class TonvelAnalysis {
 public:
  TonvelAnalysis() = delete;

  // The FFT sizes the user can choose, and the only lengths spectrum takes.
  static constexpr std::array<std::int64_t, 8> kFFTSizes{256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

  // length/2 + 1 bins in dB (-200 at or below a magnitude of 1e-10); bin k
  // is at k × rate / length.
  static std::optional<std::vector<float>> spectrum(std::span<const float> samples, FFTWindow window);
  static std::optional<Measurement> measure(std::span<const float> samples, double sample_rate);
  // Over the shorter of the two buffers.
  static std::optional<StereoMeasurement> measure_stereo(std::span<const float> left,
                                                        std::span<const float> right);
  static std::optional<LoudnessMeasurement> loudness(std::span<const float> left, std::span<const float> right,
                                                    double sample_rate);
};

}  // namespace tonvel_bridge

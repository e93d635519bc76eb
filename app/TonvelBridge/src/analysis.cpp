/*
 * Wraps the library's analysis calls: an FFT spectrum, level measurement of one channel or a
 * stereo pair, and loudness. Each function checks its input before calling the library, then turns
 * a library failure or an answer that cannot be decoded into an empty optional, so callers see
 * either a result or nothing.
 */
#include "tonvel_bridge/analysis.hpp"

#include <algorithm>

#include "tonvel_bridge/decode.hpp"

namespace tonvel_bridge {

namespace {

// The library's floor: a bin it does not write reads as silence.
constexpr float kSpectrumFloorDb = -200.0f;

// The record of a decoded answer, or nothing on any error.
template <auto ReadRecord>
auto measured(Answer answer) {
  // decode gives the record or an error; the error is dropped here, so a caller cannot tell a
  // library error from an unreadable answer.
  auto record = ffi::decode<ReadRecord>(std::move(answer));
  return record ? std::optional(std::move(*record)) : std::nullopt;
}

}  // namespace

// Scans kFFTWindows for the window whose enumerator value equals raw; a value found in no row
// gives nothing.
std::optional<FFTWindow> fft_window_from_raw(std::int32_t raw) {
  for (const FFTWindowInfo& info : kFFTWindows) {
    if (static_cast<std::int32_t>(info.window) == raw) return info.window;
  }
  return std::nullopt;
}

// Indexes kFFTWindows by the enumerator value, so row i of the table must describe window i.
const FFTWindowInfo& fft_window_info(FFTWindow window) { return kFFTWindows[static_cast<std::size_t>(window)]; }

std::optional<std::vector<float>> TonvelAnalysis::spectrum(std::span<const float> samples, FFTWindow window) {
  const auto size = static_cast<std::int64_t>(samples.size());
  // Only lengths listed in kFFTSizes are accepted; any other length gives nothing before the
  // library is called.
  if (std::find(kFFTSizes.begin(), kFFTSizes.end(), size) == kFFTSizes.end()) return std::nullopt;
  // One bin per frequency from zero up to half the sample count: 1024 samples give 513 bins. Each
  // bin starts at the floor, so a bin the library leaves unwritten reads as silence.
  std::vector<float> bins(samples.size() / 2 + 1, kSpectrumFloorDb);
  // A zero return is failure, and the prefilled bins are then discarded.
  if (tonvel_spectrum(samples.data(), static_cast<std::uint32_t>(samples.size()),
                      static_cast<std::uint32_t>(window), bins.data()) == 0) {
    return std::nullopt;
  }
  return bins;
}

std::optional<Measurement> TonvelAnalysis::measure(std::span<const float> samples, double sample_rate) {
  // An empty span gives nothing without calling the library.
  if (samples.empty()) return std::nullopt;
  return measured<read_measurement>(Answer(tonvel_measure(samples.data(), samples.size(), sample_rate)));
}

std::optional<StereoMeasurement> TonvelAnalysis::measure_stereo(std::span<const float> left,
                                                               std::span<const float> right) {
  // Only frames present in both channels are measured: 100 left and 80 right samples measure 80
  // frames, and an empty channel gives nothing without calling the library.
  const std::size_t frames = std::min(left.size(), right.size());
  if (frames == 0) return std::nullopt;
  return measured<read_stereo_measurement>(Answer(tonvel_measure_stereo(left.data(), right.data(), frames)));
}

std::optional<LoudnessMeasurement> TonvelAnalysis::loudness(std::span<const float> left,
                                                           std::span<const float> right, double sample_rate) {
  const std::size_t frames = std::min(left.size(), right.size());
  if (frames == 0) return std::nullopt;
  return measured<read_loudness_measurement>(
      Answer(tonvel_loudness(left.data(), right.data(), frames, sample_rate)));
}

}  // namespace tonvel_bridge

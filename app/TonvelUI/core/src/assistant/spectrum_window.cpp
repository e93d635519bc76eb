/*
 * Chooses the stretch of rendered frames to analyse around a requested time, and writes the
 * measurement of that stretch as JSON text for the assistant. spectrum_window gives the start and
 * length of the window, and spectrum_text labels the measurement with that start in seconds.
 */
#include "tonvel_ui/core/assistant/spectrum_window.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/core/assistant/tool_results.hpp"

namespace tonvel_ui::core {

// Returns none for too few frames; otherwise the length is capped at kMaxSpectrumWindowFrames and
// the window is centred on the time, clamped inside the buffer.
std::optional<SpectrumWindow> spectrum_window(std::int64_t frames, double sample_rate, double at_seconds) {
  if (frames <= kMinSpectrumFramesExclusive) return std::nullopt;
  const std::int64_t length = std::min(frames, kMaxSpectrumWindowFrames);
  // A time too large for a frame number saturates, and so gives the last
  // window.
  const auto centre = tonvel_base::saturating_cast<std::int64_t>(std::trunc(at_seconds * sample_rate));
  const std::int64_t half = length / 2;
  // If length comes out 1000 with frames 5000, centre 300 is below half (500) and gives start 0,
  // while centre 4800 gives min(4300, 4000) = 4000, the last full window. A negative centre also
  // gives 0.
  const std::int64_t start = centre < half ? 0 : std::min(centre - half, frames - length);
  return SpectrumWindow{start, length};
}

std::string spectrum_text(const SpectrumWindow& window, double sample_rate,
                          const tonvel_bridge::Measurement& measurement) {
  // Only the first kMaxSpectrumHarmonics harmonics are written, and non-finite values become null
  // because JSON has no NaN or infinity.
  JSONValue::Array harmonics;
  for (std::size_t i = 0; i < measurement.harmonics.size() && i < kMaxSpectrumHarmonics; ++i) {
    const tonvel_bridge::Harmonic& h = measurement.harmonics[i];
    harmonics.emplace_back(JSONValue::Object{{"n", h.n}, {"hz", finite_or_null(h.hz)}, {"dbfs", finite_or_null(h.db)}});
  }
  JSONValue::Object text{
      {"window_start_seconds", static_cast<double>(window.start) / sample_rate},
      {"window_samples", window.frames},
      {"sample_rate", sample_rate},
      {"peak_dbfs", finite_or_null(measurement.peak_db)},
      {"rms_dbfs", finite_or_null(measurement.rms_db)},
      {"pitch_confidence", finite_or_null(measurement.confidence)},
      {"harmonics", std::move(harmonics)},
  };
  // Optional measurements add a key only when present; a present but non-finite value is written
  // as null.
  if (measurement.fundamental_hz) text.emplace("fundamental_hz", finite_or_null(*measurement.fundamental_hz));
  if (measurement.thd_percent) text.emplace("thd_percent", finite_or_null(*measurement.thd_percent));
  if (measurement.noise_db) text.emplace("noise_dbfs", finite_or_null(*measurement.noise_db));
  return JSONValue(std::move(text)).text();
}

}  // namespace tonvel_ui::core

#pragma once
// The oscilloscope: a trace of the newest frames of the source, started on a
// rising crossing of the trigger level, with its read-outs. Each redraw asks
// for twice the span and looks for the trigger only in the older half, so
// that a whole span always follows the trigger point.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/lab_math.hpp"
#include "tonvel_ui/core/wavelab/lab_readout.hpp"

namespace tonvel_ui::core {

struct ScopeSettings {
  // Time across the plot, ms.
  double span_ms = 20;
  // Vertical zoom: ±1/gain reaches the edges.
  double gain = 1;
  bool trigger = true;
  // Trigger level in sample units.
  double level = 0;
  // Left and right as two traces rather than their mean.
  bool stereo = false;
};

// What the sliders offer (they move over log10 of the span and log2 of the
// gain): about 0.2 ms to 1 s, ×1 to ×256, and levels within full scale.
inline constexpr double kScopeSpanMinMs = 0.19952623149688797;  // 10^-0.7
inline constexpr double kScopeSpanMaxMs = 1000;
inline constexpr double kScopeGainMin = 1;
inline constexpr double kScopeGainMax = 256;
inline constexpr double kScopeLevelMin = -1;
inline constexpr double kScopeLevelMax = 1;

// The fewest frames a span shows.
inline constexpr std::int64_t kScopeLeastSpan = 8;

// Frames across the plot: rate × span, at least 8. The window asked for is
// twice that.
std::int64_t scope_span_frames(double sample_rate, double span_ms);

struct ScopeTrace {
  // Fractional index into the window where the trace starts.
  double start = 0;
  // A trigger crossing was found (always true with the trigger off).
  bool found = false;
  // Peak, RMS and mean over the span shown.
  LabMath::Stats stats;
  // In samples, between rising crossings of the trigger level (or of the
  // mean with the trigger off); none when not periodic.
  std::optional<double> period;
};

// Where the trace starts in the mono window and what it measures there.
ScopeTrace scope_trace(std::span<const float> mono, std::int64_t span, const ScopeSettings& settings);

// The scope's channels as the plot draws them.
struct ScopeSamples {
  std::span<const float> mono;
  std::span<const float> left;
  std::span<const float> right;
};

tonvel_design::core::DisplayList scope_display(const ScopeSamples& samples, std::int64_t span, const ScopeTrace& trace,
                                               const ScopeSettings& settings, double width, double height,
                                               tonvel_design::core::Appearance appearance);

// Frequency, period, peak, RMS, DC offset and trace state.
std::vector<LabReadout> scope_readouts(const ScopeTrace& trace, const ScopeSettings& settings, double sample_rate);

// "960 samples at 48000 Hz · ms on the horizontal axis".
std::string scope_caption(std::int64_t span, double sample_rate);

// "peak -6.0 dB, frequency 440.0 Hz", or "…, frequency not periodic".
std::string scope_accessible_value(const ScopeTrace& trace, double sample_rate);

// The tool bar's value texts: "0.50 ms" / "20 ms", "×2.0", "+0.25".
std::string scope_span_text(double span_ms);
std::string scope_gain_text(double gain);
std::string scope_level_text(double level);
// What assistive technologies read of the same sliders: "20.00
// milliseconds", "times 2.0", "0.25".
std::string scope_span_spoken(double span_ms);
std::string scope_gain_spoken(double gain);
std::string scope_level_spoken(double level);

}  // namespace tonvel_ui::core

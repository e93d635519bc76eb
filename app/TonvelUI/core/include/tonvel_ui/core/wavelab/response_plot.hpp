#pragma once
// The filter lab's two plots as display lists: one response curve over
// frequency (magnitude, phase or group delay) and the impulse response over
// time, each with an optional dashed "before" curve under the current one.
// Both resample to the pixel width, so their cost follows the plot's width
// rather than the number of bins or samples. Nothing is cached.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/wavelab/filter_lab.hpp"

namespace tonvel_ui::core {

inline constexpr double kResponsePlotMinHeight = 90;

struct ResponsePlotInput {
  std::string title;
  // One value per bin, bin k at k · bin_hz.
  std::span<const float> current;
  std::optional<std::span<const float>> reference;
  double bin_hz = 1;
  // From 20 Hz on a logarithmic axis, from 0 Hz on a linear one.
  bool log = true;
  FilterPlotRange range;
  // The unit word of the accessible value ("dB", "rad", "ms").
  std::string unit;
};

// `title_width`: the advance of the title in the label font, so the legend
// can follow it.
tonvel_design::core::DisplayList response_plot_display(const ResponsePlotInput& in, double width, double height,
                                                       double title_width, tonvel_design::core::Appearance appearance);
// "from -12.0 to 3.5 dB" (0 for both without values).
std::string response_plot_value(std::span<const float> current, const std::string& unit);
// Whether a reference of `reference` values is drawn beside `current`: the
// same count, at least two.
bool response_reference_drawn(std::size_t current, std::size_t reference);
inline constexpr const char* kResponsePlotLegend = "solid: now · dashed: before";

// How many samples the impulse plot spans: 15 % beyond the last sample
// above 0.0001 of the peak, at least 64, at most all of them; 0 for none.
std::size_t impulse_shown_length(std::span<const float> impulse);
tonvel_design::core::DisplayList impulse_plot_display(std::span<const float> impulse,
                                                      std::optional<std::span<const float>> reference,
                                                      double sample_rate, double width, double height,
                                                      tonvel_design::core::Appearance appearance);
// "peak 0.812".
std::string impulse_plot_value(std::span<const float> impulse);
inline constexpr const char* kImpulsePlotTitle = "Impulse response (normalised by the impulse level)";

}  // namespace tonvel_ui::core

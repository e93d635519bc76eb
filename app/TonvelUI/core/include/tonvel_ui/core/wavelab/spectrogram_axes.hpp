#pragma once
// Everything around the spectrogram image: frequency ticks and labels left
// of the plot, time ticks under it counting seconds back from the newest
// column at the right edge, and a colour bar with dB labels to its right.
// The live plot and the PNG export paint the same axes, the export in black
// with larger labels and " Hz" after each frequency.

#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/plot_area.hpp"
#include "tonvel_ui/core/wavelab/color_map.hpp"

namespace tonvel_ui::core {

struct AxisTick {
  // Hz, seconds back, or dB.
  double value = 0;
  std::string label;

  bool operator==(const AxisTick&) const = default;
};

// Ticks of a time span of `seconds`: the first step of 0.05 … 60 s at least
// an eighth of the span (the eighth itself above 60 s), tick i at i × step,
// labelled "0", "−0.25" or "−2" (a minus sign). None for a span that is
// not a positive number.
std::vector<AxisTick> spectrogram_time_ticks(double seconds);

// 0, -20, -40 … down to the floor (ASCII hyphens); none for a floor above
// 0 dB.
std::vector<AxisTick> spectrogram_db_ticks(double floor_db);

struct SpectrogramAxes {
  double lo = 30;
  double hi = 24000;
  bool log = true;
  // The time the plot's full width stands for.
  double seconds = 0;
  double floor_db = -100;
  ColorMap map = ColorMap::viridis;
  // Painted for the PNG export rather than the screen.
  bool for_export = false;
};

void spectrogram_axes(tonvel_design::core::DisplayList& list, const PlotArea& plot, const SpectrogramAxes& axes,
                      tonvel_design::core::Appearance appearance);

}  // namespace tonvel_ui::core

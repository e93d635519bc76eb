#pragma once
// The stereo level meter: two bars (left, right) each showing a peak, an RMS
// level and a peak-hold mark in three colour zones, standing or lying. It
// takes linear amplitudes and keeps no state; the caller moves the levels
// (MeterLevel).

#include <string>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_design::core {

struct LevelMeterValues {
  double peakLeft = 0;
  double peakRight = 0;
  double rmsLeft = 0;
  double rmsRight = 0;
  double holdLeft = 0;
  double holdRight = 0;
  bool vertical = true;
};

DisplayList level_meter_display(const LevelMeterValues& values, double width, double height,
                                Appearance appearance);

inline constexpr const char* kLevelMeterAccessibleName = "Level";

// The louder peak as a decibel text, floor -120 dB: "-∞ dB" in silence.
std::string level_meter_accessible_value(double peak_left, double peak_right);

}  // namespace tonvel_design::core

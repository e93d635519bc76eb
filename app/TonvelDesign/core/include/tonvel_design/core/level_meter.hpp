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

// The same picture in two layers, for a view that keeps the still one: the
// empty tracks of both channels, and the levels drawn over them. Together
// they cover the same pixels as `level_meter_display`.
DisplayList level_meter_track_display(bool vertical, double width, double height, Appearance appearance);
DisplayList level_meter_level_display(const LevelMeterValues& values, double width, double height,
                                      Appearance appearance);

// The smallest rectangle outside which the pictures of two sets of levels
// are the same, for a meter of one size; the whole meter when they stand
// differently, empty when nothing visible changed.
RectF level_meter_changed_area(const LevelMeterValues& before, const LevelMeterValues& after, double width,
                               double height);

inline constexpr const char* kLevelMeterAccessibleName = "Level";

// The louder peak as a decibel text, floor -120 dB: "-∞ dB" in silence.
std::string level_meter_accessible_value(double peak_left, double peak_right);

}  // namespace tonvel_design::core

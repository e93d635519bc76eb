#pragma once
// The vectorscope: every frame of the newest window as a point of mid (up)
// against side (across), so a mono signal is a vertical line and an
// out-of-phase one a horizontal line; and the bipolar gauge that shows the
// correlation and the balance beside it, with their read-outs.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_bridge/measurement.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/wavelab/lab_readout.hpp"

namespace tonvel_ui::core {

// The window lengths the tool bar offers; 4096 is the default.
inline constexpr std::array<std::int64_t, 5> kVectorscopeFrames{1024, 2048, 4096, 8192, 16384};
inline constexpr std::int64_t kVectorscopeDefaultFrames = 4096;

// Mid and side of a frame, scaled so that a full-scale side or mid reaches
// the square's edge.
struct MidSide {
  float mid = 0;
  float side = 0;

  bool operator==(const MidSide&) const = default;
};
MidSide mid_side(float left, float right);

// The square with its guides and labels, and the cloud of points: one
// 1.2-point square per frame, all filled together as one shape (their
// union), so that overlapping points neither punch holes nor darken.
tonvel_design::core::DisplayList vectorscope_display(std::span<const float> left, std::span<const float> right,
                                                     double width, double height,
                                                     tonvel_design::core::Appearance appearance);

// A gauge of a value in -1 … +1 filling from the centre: the warning colour
// to the left, the ok colour to the right, a needle at the value.
tonvel_design::core::DisplayList correlation_bar_display(double value, double width, double height,
                                                         tonvel_design::core::Appearance appearance);

// Correlation, balance, width, mid and side RMS (silence, -200 dB, reads
// "-∞ dB").
std::vector<LabReadout> vectorscope_readouts(const tonvel_bridge::StereoMeasurement& m);

// "Measured on 4096 samples at 48000 Hz (85 ms)."
std::string vectorscope_note(std::int64_t frames, double sample_rate);

// "correlation 0.98, balance -0.02", or nothing without a measurement.
std::string vectorscope_accessible_value(const std::optional<tonvel_bridge::StereoMeasurement>& m);

}  // namespace tonvel_ui::core

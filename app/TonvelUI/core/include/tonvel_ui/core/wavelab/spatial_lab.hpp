#pragma once
// The spatial lab: the runtime's constant-power pan law (the left and the
// right gain against the pan position) with a marker where each compiled
// track sits on it, the gains each track gets, and the texts of the tool.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core {

namespace spatial_text {
inline constexpr std::string_view kCaption =
    "Stereo positions of the compiled tracks on the runtime's pan law (constant power, \u22123.01 dB at centre). "
    "Binaural rendering is not implemented in this version.";
inline constexpr std::string_view kLegend = "Blue: left gain \u00B7 pink: right gain";
inline constexpr std::string_view kCanvasName = "Pan law and track positions";
inline constexpr std::string_view kEmptyTitle = "No tracks";
inline constexpr std::string_view kEmptyMessage =
    "Compile the composition to see where its tracks sit in the stereo field.";
inline constexpr std::string_view kEmptySymbol = "dot.radiowaves.left.and.right";
}  // namespace spatial_text

// Gains are floored here before they become decibels, so a silent side
// reads -120 dB rather than minus infinity.
inline constexpr double kPanGainFloor = 1e-6;
// Track names stack in this many staggered rows over the plot.
inline constexpr std::size_t kSpatialNameRows = 8;

struct PanGains {
  double left = 0;
  double right = 0;
};

// The constant-power law of a pan clamped to -1 … +1 (a pan that is no
// number sits at the centre): θ = (pan + 1)·π/4, left cos θ, right sin θ.
PanGains pan_gains(double pan);
// 20·log10 of the gain floored at 1e-6.
double pan_gain_db(double gain);

// A track as the lab shows it: its name, its pan (not clamped) and its
// palette index.
struct SpatialTrack {
  std::string name;
  double pan = 0;
  std::int64_t color_index = 0;
};

// "C · L -3.01 dB · R -3.01 dB".
std::string spatial_track_value(double pan);
// "piano C, lead L100": each track's name and pan text.
std::string spatial_accessible_value(std::span<const SpatialTrack> tracks);

// The plot of the two gain curves on a level grid of 0 … -30 dB and a pan
// grid L … R, with a line and the name of every track at its pan; the
// names of tracks k and k + 8 share a row.
tonvel_design::core::DisplayList spatial_lab_display(std::span<const SpatialTrack> tracks, double width,
                                                     double height, tonvel_design::core::Appearance appearance);

}  // namespace tonvel_ui::core

#pragma once
// Where a logarithmic frequency axis of the live displays starts: an axis
// asked to start at 0 Hz (or below 0.001 Hz) starts at 0.001 Hz instead,
// ten decades below the audible range, rather than at minus infinity.

#include <cmath>

namespace tonvel_ui::core {

inline constexpr double kLeastAxisHz = 0.001;

// ln lo, or ln 0.001 when lo is at or below 0.001 Hz.
inline double log_axis_start(double lo) { return std::log(lo > kLeastAxisHz ? lo : kLeastAxisHz); }

}  // namespace tonvel_ui::core

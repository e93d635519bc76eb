#pragma once
// The horizontal pan control over a position from -1 (left) to +1 (right).
// The knob follows the pointer, snaps to the centre near it, steps with the
// arrow keys and resets with a double click.

#include <optional>
#include <string>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_design::core::pan {

inline constexpr double kHeight = 12;
inline constexpr double kKnobWidth = 3;
inline constexpr double kInset = 3;       // the knob's centre stays this far inside each end
inline constexpr double kDetent = 0.04;   // raw positions closer to 0 snap to the centre
inline constexpr double kKeyStep = 0.05;
inline constexpr double kAdjustStep = 0.1;

// "C" near the centre, else "L50" or "R1".
std::string text(double pan);

// The pan for a pointer at x in a control of the given width; none when the
// width leaves the knob no travel (the drag is ignored altogether).
std::optional<double> drag_value(double x, double width);

// Arrow keys: ±0.05, clamped to -1..+1.
double key_value(double pan, bool right);

// Assistive increment and decrement: ±0.1, clamped.
double adjust_value(double pan, bool increment);

DisplayList display(double pan, double width, double height, bool focused, Appearance appearance);

}  // namespace tonvel_design::core::pan

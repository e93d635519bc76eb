#pragma once
// The vertical gain fader over a level in dB. Its taper puts unity gain
// (0 dB) at three quarters of the travel, follows a power curve down to the
// lower end and spreads boosts linearly over the top quarter. Drags move the
// level relative to where they began (fine with a modifier), arrow keys step
// it, a double click resets it to 0 dB.

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_design::core {

struct FaderRange {
  double lower = -60;  // L, below 0 dB
  double upper = 12;   // U, above 0 dB
};

namespace fader {

inline constexpr double kCapWidth = 26;
inline constexpr double kCapHeight = 22;
inline constexpr double kMinWidth = 28;
inline constexpr double kUnity = 0.75;     // position of 0 dB
inline constexpr double kCurve = 2.2;      // power of the cut curve
inline constexpr double kFineScale = 0.2;  // drag scale with the fine modifier
inline constexpr double kKeyStep = 0.5;    // dB
inline constexpr double kFineKeyStep = 0.1;
inline constexpr double kAdjustStep = 1;   // dB per assistive increment

// The cap's centre moves between 11 px from the top and 11 px from the
// bottom: the travel is the height minus the cap's height, at least 1.
double travel(double height);

// Position 0..1 of a level.
double taper(double db, FaderRange range);

// The level of a position (unclamped positions allowed), rounded to 0.1 dB.
double level(double position, FaderRange range);

// The level after a drag of dy pixels (down positive) that began at the
// position start.
double drag_level(double start, double dy, double travel, bool fine, FaderRange range);

// Arrow keys: up or down by 0.5 dB (0.1 fine), clamped, not rounded.
double key_level(double db, bool up, bool fine, FaderRange range);

// Assistive increment and decrement: ±1 dB, clamped.
double adjust_level(double db, bool increment, FaderRange range);

// The accessibility value: "-∞ dB" at or below the lower end.
std::string accessible_value(double db, FaderRange range);

DisplayList display(double db, FaderRange range, double width, double height, bool focused,
                    Appearance appearance);

}  // namespace fader
}  // namespace tonvel_design::core

#pragma once
// The one velocity limit every engine applies to a note start.

#include <cmath>

namespace tonvel_instruments::engines::common {

// A velocity limited to [0, 1]; NaN counts as 0 (silence), so one bad note
// cannot poison the voice mix and silence the notes already sounding.
inline float unit_velocity(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

}  // namespace tonvel_instruments::engines::common

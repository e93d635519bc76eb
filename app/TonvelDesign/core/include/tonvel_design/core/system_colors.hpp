#pragma once
// The desktop's standard red, orange and blue, for marks whose colour says
// how severe something is (diagnostic underlines and dots), as opposed to the
// tokens, which say what a thing is.

#include "tonvel_design/core/color.hpp"

namespace tonvel_design::core::system_colors {

inline constexpr DynamicColor red{hex(0xFF3B30), hex(0xFF453A)};
inline constexpr DynamicColor orange{hex(0xFF9500), hex(0xFF9F0A)};
inline constexpr DynamicColor blue{hex(0x007AFF), hex(0x0A84FF)};

}  // namespace tonvel_design::core::system_colors

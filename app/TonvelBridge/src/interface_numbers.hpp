#pragma once
// Sizes, hops and byte offsets cross the flat interface as unsigned 32-bit
// numbers; the bridge's 64-bit values are clamped into that range, never
// wrapped.

#include <algorithm>
#include <cstdint>

namespace tonvel_bridge {

inline std::uint32_t clamp_u32(std::int64_t v) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 4294967295));
}

}  // namespace tonvel_bridge

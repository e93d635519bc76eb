#pragma once
// The shape choices of the auto-pan and the tremolo.

#include <cstdint>
#include <optional>

#include "tonvel_dsp/core/lfo.hpp"

namespace tonvel_dsp::effects::spatial {

// Choice 0 `sine`, 1 `triangle`, 2 `square`; nothing for any other index.
inline std::optional<core::LfoShape> shape_of_choice(uint32_t choice) {
  switch (choice) {
    case 0:
      return core::LfoShape::Sine;
    case 1:
      return core::LfoShape::Triangle;
    case 2:
      return core::LfoShape::Square;
    default:
      return std::nullopt;
  }
}

}  // namespace tonvel_dsp::effects::spatial

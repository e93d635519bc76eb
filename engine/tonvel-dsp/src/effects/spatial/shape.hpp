#pragma once
// The shape choices of the auto-pan and the tremolo.

#include <optional>
#include <span>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::spatial {

// The alternatives of the `shape` parameters and the Lfo shape of each.
inline constexpr params::ChoiceRow<core::LfoShape> kShapes[] = {
    {"sine", core::LfoShape::Sine},
    {"triangle", core::LfoShape::Triangle},
    {"square", core::LfoShape::Square},
};
inline constexpr auto kShapeNames = params::choice_names(kShapes);

// The Lfo shape of a choice position; nothing past the last alternative.
inline std::optional<core::LfoShape> shape_of_choice(std::size_t choice) {
  return params::choice_value<core::LfoShape>(kShapes, choice);
}

}  // namespace tonvel_dsp::effects::spatial

#pragma once
// The values of an lfo node's `shape` port: value k selects row k, whose
// name the port's documentation gives (checked where the port is declared).

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_instruments::patch {

// The Lfo's falling saw is not offered.
inline constexpr tonvel_dsp::params::ChoiceRow<tonvel_dsp::core::LfoShape> kLfoPortShapes[] = {
    {"sine", tonvel_dsp::core::LfoShape::Sine},
    {"triangle", tonvel_dsp::core::LfoShape::Triangle},
    {"rising saw", tonvel_dsp::core::LfoShape::RisingSaw},
    {"square", tonvel_dsp::core::LfoShape::Square},
    {"sample and hold", tonvel_dsp::core::LfoShape::SampleHold},
};

// The largest value of the port.
inline constexpr std::size_t kLastLfoPortShape = std::size(kLfoPortShapes) - 1;

}  // namespace tonvel_instruments::patch

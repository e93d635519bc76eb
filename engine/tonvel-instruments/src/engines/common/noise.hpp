#pragma once
// The engines' white noise is the dsp core's generator: a 32-bit xorshift
// seeded by one SplitMix64 step of a note seed, so that each note's random
// choices are reproducible from the instrument seed and the note id.

#include "tonvel_dsp/core/noise.hpp"

namespace tonvel_instruments::engines::common {

using tonvel_dsp::core::noise_state;
using tonvel_dsp::core::Noise;
using tonvel_dsp::core::unit_of;
using tonvel_dsp::core::xorshift32;

}  // namespace tonvel_instruments::engines::common

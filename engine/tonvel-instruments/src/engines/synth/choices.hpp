#pragma once
// The alternatives of the synthesizer's waveform and LFO-shape parameters,
// each with the oscillator or Lfo shape it selects. The descriptor's choice
// names and the voices' shapes both come from these tables.

#include <cstdint>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_instruments::engines::synth {

// `osc1.wave` and `osc2.wave`.
inline constexpr tonvel_dsp::params::ChoiceRow<uint8_t> kWaves[] = {
    {"saw", tonvel_dsp::osc::Oscillator::kSaw},
    {"square", tonvel_dsp::osc::Oscillator::kSquare},
    {"pulse", tonvel_dsp::osc::Oscillator::kPulse},
    {"triangle", tonvel_dsp::osc::Oscillator::kTriangle},
    {"sine", tonvel_dsp::osc::Oscillator::kSine},
};
inline constexpr auto kWaveNames = tonvel_dsp::params::choice_names(kWaves);

// `lfo.shape`: `saw` is the rising saw; there is no falling saw.
inline constexpr tonvel_dsp::params::ChoiceRow<tonvel_dsp::core::LfoShape> kLfoShapes[] = {
    {"sine", tonvel_dsp::core::LfoShape::Sine},
    {"triangle", tonvel_dsp::core::LfoShape::Triangle},
    {"saw", tonvel_dsp::core::LfoShape::RisingSaw},
    {"square", tonvel_dsp::core::LfoShape::Square},
    {"sample_hold", tonvel_dsp::core::LfoShape::SampleHold},
};
inline constexpr auto kLfoShapeNames = tonvel_dsp::params::choice_names(kLfoShapes);

}  // namespace tonvel_instruments::engines::synth

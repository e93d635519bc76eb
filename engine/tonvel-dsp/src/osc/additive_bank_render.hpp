#pragma once
// The block rendering of AdditiveBank for a chosen instruction set (the
// public render picks the widest the processor has). Every level gives the
// floats of AdditiveBank::tick.

#include <span>

#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/osc/additive_bank.hpp"

namespace tonvel_dsp::osc {

void render_additive(AdditiveBank& bank, std::span<float> out, core::SimdLevel level);

}  // namespace tonvel_dsp::osc

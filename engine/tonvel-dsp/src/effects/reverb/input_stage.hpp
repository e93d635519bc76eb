#pragma once
// The reverb's input stage: each channel's predelay and all-pass diffuser,
// run over a stretch of frames at a time.

#include <array>
#include <cstddef>
#include <cstdint>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/effects/reverb/reverb.hpp"

namespace tonvel_dsp::effects::reverb {

// The input stage of one channel over a stretch of frames: the predelay,
// then the diffuser's sections one after another, each over the whole
// stretch.
struct InputStage {
  core::DelayLine* predelay;
  float predelay_read;
  bool bypass_predelay;
  std::array<core::DelayLine, Reverb::kDiffusers>* diffusers;
  const std::array<uint32_t, Reverb::kDiffusers>* delays;
  float gain;
};

// Runs `count` frames of `in` through the stage into `out`, as the
// frame-by-frame order gives them at every level.
void diffuse(const InputStage& stage, const float* in, float* out, std::size_t count,
             core::SimdLevel level);

}  // namespace tonvel_dsp::effects::reverb

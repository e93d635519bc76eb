#pragma once
// The strings of a run of bowed voices rendered side by side in SIMD lanes:
// the players of as many voices as fit one vector of four, eight or sixteen
// lanes, each lane by the same float operations as a string alone.

#include <cstddef>

#include "engines/bowed.hpp"
#include "tonvel_dsp/core/simd_level.hpp"

namespace tonvel_instruments::engines::bowed {

// What every string of the instrument shares during a render.
struct StringBlock {
  float position;  // bowing point, fraction of the string
  float depth;  // vibrato depth, semitones
  float alpha;  // coefficient of the bridge loss
  float gain;  // of the sum of a voice's players
};

// Renders frames start … start + len − 1 of `count` voices into lefts[k]
// and rights[k] (see render_strings).
using StringsFunction = void (*)(Voice* const*, size_t, float* const*, float* const*, size_t,
                                 size_t, const StringBlock&);

// How a run of voices of one instrument is split into vectors: the voices
// that go into the next vector and the renderer for them.
struct StringsGroup {
  size_t voices;
  StringsFunction render;
};

// The next group out of `remaining` voices of `players` strings each, at
// most the instruction set `level` (and what the processor has).
StringsGroup next_strings_group(size_t players, size_t remaining,
                                tonvel_dsp::core::SimdLevel level);

}  // namespace tonvel_instruments::engines::bowed

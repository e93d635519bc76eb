#pragma once
// The synthesizer's sample loop for up to four voices with unison copies:
// every copy of every voice in a lane of its own, so that a lead of a few
// voices fills a vector rather than a lane per voice (synth/lanes.cpp).

#include <cstddef>
#include <span>

#include "engines/synth.hpp"

namespace tonvel_instruments::engines::synth {

// Renders `frames` (> 0) frames of a group of voices of one layout with
// their copies in lanes, exactly as render gives each voice, when that
// pays: up to four voices with unison copies, in chunks whose copies fill
// one vector of the widest lanes synth.simd_level allows, fewer chunks
// than each voice has copies. Returns false, having done nothing,
// otherwise.
bool render_copies_in_lanes(const Synth& synth, std::span<Voice* const> voices,
                            std::span<float* const> lefts, std::span<float* const> rights,
                            size_t frames);

}  // namespace tonvel_instruments::engines::synth

#pragma once
// The metronome's beats of a program: every beat from the start to two bars
// past the end, in samples, with its downbeat flag.

#include <cstdint>
#include <vector>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_runtime::plan {

struct Beat {
  std::uint64_t sample = 0;
  bool downbeat = false;

  bool operator==(const Beat&) const = default;
};

// Most beats a grid holds.
inline constexpr std::size_t kMaxBeats = 400000;

// Empty without metre changes. Beats are laid out from each metre change's
// own position (a change in the middle of a bar starts a bar there).
std::vector<Beat> beat_grid(const tonvel_ir::music::Program& program, std::uint32_t sample_rate);

}  // namespace tonvel_runtime::plan

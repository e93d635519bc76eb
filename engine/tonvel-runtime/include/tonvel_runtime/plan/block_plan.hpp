#pragma once
// A block of a run of blocks rendered on node threads.

#include <cstddef>
#include <cstdint>

namespace tonvel_runtime::plan {

// One block of a run: where it starts, how long it is, whether the
// transport plays, and the events due at its start ([events_begin,
// events_end) of the program's events). With `chain_duties` each chain
// dispatches its events and evaluates its lanes itself; without, the
// rendering thread has done that for every node before the block.
struct BlockPlan {
  std::uint64_t position = 0;
  std::uint64_t frames = 0;
  std::size_t events_begin = 0;
  std::size_t events_end = 0;
  bool playing = false;
  bool chain_duties = false;
};

}  // namespace tonvel_runtime::plan

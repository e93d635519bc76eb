#pragma once
// The options of one preparation; the defaults are the live engine's.

#include <cstdint>

namespace tonvel_runtime::plan {

struct PrepareOptions {
  // Polyphony of every instrument; 0 and 1 both mean 1.
  std::uint64_t voices = 64;
  // Most note-ons, note-offs and bends a program may schedule.
  std::uint64_t max_events = 4000000;
  // Longest clip asset, in seconds at its own rate.
  double max_asset_seconds = 3600.0;
  // Keep the buffers of the master's inputs alive and list them as stem taps.
  bool stems = false;
};

}  // namespace tonvel_runtime::plan

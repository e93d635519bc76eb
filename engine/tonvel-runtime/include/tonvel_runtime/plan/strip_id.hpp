#pragma once
// The identity of a mixer strip inside the runtime: a kind (track, bus,
// master) and the track's or bus's number. The master has one strip, found
// by its kind alone.

#include <cstdint>
#include <string>

#include "tonvel_ir/graph/dsp_graph.hpp"

namespace tonvel_runtime::plan {

inline constexpr std::uint32_t kTrackStrip = 0;
inline constexpr std::uint32_t kBusStrip = 1;
inline constexpr std::uint32_t kMasterStrip = 2;

struct StripId {
  std::uint32_t kind = kTrackStrip;
  // Not read for the master.
  std::uint32_t number = 0;

  static StripId of(const tonvel_ir::graph::Strip& strip);

  // The same strip: equal kinds and, except for the master, equal numbers.
  bool same(const StripId& other) const {
    return kind == other.kind && (kind == kMasterStrip || number == other.number);
  }

  // "Track(3)", "Bus(1)", "Master".
  std::string text() const;

  bool operator==(const StripId&) const = default;
};

}  // namespace tonvel_runtime::plan

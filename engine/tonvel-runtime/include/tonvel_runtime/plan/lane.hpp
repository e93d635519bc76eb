#pragma once
// One automation lane in samples: what it drives and its points. Its cursor
// makes evaluation constant time per block in steady playback: it only moves
// forward while rendering, and `locate` moves it back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tonvel_ir/music/strip.hpp"

namespace tonvel_runtime::plan {

enum class LaneTarget : std::uint8_t {
  StripGain = 0,
  StripPan = 1,
  EffectParam = 2,
  EffectMix = 3,
  InstrumentParam = 4,
};

struct LanePoint {
  std::uint64_t time = 0;
  float value = 0.0f;
  // The shape of the segment that ends at this point.
  tonvel_ir::music::Curve curve = tonvel_ir::music::Curve::Linear;
};

struct Lane {
  LaneTarget target = LaneTarget::StripGain;
  // A strip index for gain and pan, a node index otherwise.
  std::uint32_t index = 0;
  // Parameter index of effect and instrument parameters.
  std::uint32_t param = 0;
  // At least one, sorted by time.
  std::vector<LanePoint> points;
  // The point in force.
  std::size_t cursor = 0;

  // The value at sample t; advances the cursor to the last point at or
  // before t. Before the first point the first value holds, after the last
  // the last.
  float value_at(std::uint64_t t);
  // Puts the cursor on the last point at or before t (0 when none).
  void locate(std::uint64_t t);
};

}  // namespace tonvel_runtime::plan

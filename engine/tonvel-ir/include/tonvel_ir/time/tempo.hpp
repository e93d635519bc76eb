#pragma once
// The tempo of a program: tempo points at exact positions, each holding its
// tempo or ramping to the next one, and the conversions between musical
// position and seconds. Ramps are linear in seconds per whole note (the
// reciprocal of tempo), not in bpm.

#include <expected>
#include <string>
#include <vector>

#include "tonvel_ir/time/rational.hpp"

namespace tonvel_ir::time {

struct TempoPoint {
  // Where this tempo takes effect, in whole notes.
  Rational at;
  double bpm = 120.0;
  // The counted beat in whole notes: 1/4 for quarters, 3/8 for dotted quarters.
  Rational beat_unit{1, 4};
  // Change linearly from this point to the next instead of holding.
  bool ramp = false;

  // 60 / (bpm × beat_unit): 2.0 for 120 bpm in quarters.
  double seconds_per_whole() const { return 60.0 / (bpm * beat_unit.to_double()); }

  bool operator==(const TempoPoint&) const = default;
};

struct TempoMap {
  // Increasing `at`, the first at 0 (see validate).
  std::vector<TempoPoint> points;

  // Seconds from position 0 to `position`; 0 for positions at or before 0
  // and for an empty map. After the last point its tempo holds.
  double seconds_at(Rational position) const;

  // The position, in whole notes, reached after `seconds`: the inverse of
  // seconds_at within floating-point precision.
  double position_at_seconds(double seconds) const;

  // The first problem of the map as one lower-case clause, or success.
  [[nodiscard]] std::expected<void, std::string> validate() const;

  bool operator==(const TempoMap&) const = default;
};

}  // namespace tonvel_ir::time

/*
 * Turns a timeline's tempo changes, time signatures and markers into three text tables. Each table
 * has a title, column headers and one row of strings per entry. Beat units print as 1/n when they
 * are the reciprocal of a whole number, and otherwise as a plain number.
 */
#include "tonvel_ui/core/tempo_map.hpp"

#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

// How near x × n must come to 1 for x to count as 1/n.
constexpr double kFractionTolerance = 1e-9;

std::string position_text(double whole_notes) { return tonvel_base::general_number_text(whole_notes, 4); }

}  // namespace

std::string beat(double beat_unit) {
  // E.g. 0.25 gives n 4, and 0.25 × 4 − 1 = 0, so "1/4". For 0.3, n is 3 and the test misses, so
  // the number prints. A zero unit gives an infinite n and falls to the number text.
  const double n = std::round(1.0 / beat_unit);
  // 2^63 is the first whole double beyond the signed 64-bit range.
  if (std::isfinite(n) && std::fabs(n) < 0x1p63 && std::fabs(beat_unit * n - 1) < kFractionTolerance) {
    return "1/" + std::to_string(static_cast<std::int64_t>(n));
  }
  return tonvel_base::general_number_text(beat_unit, 4);
}

std::array<TempoTable, 3> tempo_tables(const tonvel_bridge::Timeline& timeline) {
  TempoTable tempo{"Tempo", {"Time", "Position", "BPM", "Beat", "Until next"}, {}};
  for (const auto& t : timeline.tempo) {
    tempo.rows.push_back({td::format::time(t.at_sec), position_text(t.position),
                          tonvel_base::fixed_number_text(t.bpm, 3), beat(t.beat_unit),
                          t.ramp ? "ramp to next" : "constant"});
  }
  TempoTable signatures{"Time signatures", {"Time", "Position", "Signature"}, {}};
  for (const auto& s : timeline.signatures) {
    signatures.rows.push_back({td::format::time(s.at_sec), position_text(s.position),
                               std::to_string(s.numerator) + "/" + std::to_string(s.denominator)});
  }
  TempoTable markers{"Markers", {"Time", "Name"}, {}};
  for (const auto& m : timeline.markers) markers.rows.push_back({td::format::time(m.at_sec), m.name});
  // The tables always come in the order tempo, signatures, markers.
  return {std::move(tempo), std::move(signatures), std::move(markers)};
}

}  // namespace tonvel_ui::core

/*
 * Builds the beat list from time zero to two bars past the program end, where the two bars use the
 * last metre's bar length. Each beat has a sample position and a flag that says whether it starts
 * a bar. The metre in force at each position sets both the step to the next beat and the bar test,
 * and the tempo map turns positions into seconds. Rational overflow ends the grid early rather
 * than failing.
 */
#include "tonvel_runtime/plan/beat_grid.hpp"

#include "tonvel_runtime/plan/seconds.hpp"

namespace tonvel_runtime::plan {

using tonvel_ir::time::Rational;
using tonvel_ir::time::SignaturePoint;

namespace {

// The last change at or before `position`; the first one before them all.
const SignaturePoint& metre_at(const std::vector<SignaturePoint>& changes, Rational position) {
  // A position before the first change still takes the first change's metre.
  const SignaturePoint* in_force = &changes.front();
  for (const SignaturePoint& s : changes) {
    if (s.at > position) break;
    in_force = &s;
  }
  return *in_force;
}

bool whole_bars_from(const SignaturePoint& metre, Rational position) {
  auto since = tonvel_ir::time::checked_sub(position, metre.at);
  if (!since) return false;
  auto bars = tonvel_ir::time::checked_div(*since, metre.bar_length());
  // With a bar length of 3/4, a distance of 3/2 from the change gives 2 bars, so it is a bar
  // start; a distance of 7/4 gives 7/3, so it is not.
  return bars && bars->den == 1;
}

}  // namespace

std::vector<Beat> beat_grid(const tonvel_ir::music::Program& program, std::uint32_t sample_rate) {
  std::vector<Beat> grid;
  const auto& changes = program.signatures;
  if (changes.empty()) return grid;
  const Rational two_bars{2, 1};
  Rational limit = program.end;
  // If adding the two bars overflows, the limit stays at the program end.
  if (auto extra = tonvel_ir::time::checked_mul(two_bars, changes.back().bar_length())) {
    if (auto sum = tonvel_ir::time::checked_add(program.end, *extra)) limit = *sum;
  }
  // A negative limit yields an empty grid.
  if (limit.num < 0) return grid;
  Rational position{0, 1};
  // kMaxBeats caps the grid even when the limit is far off.
  while (position <= limit && grid.size() < kMaxBeats) {
    const SignaturePoint& metre = metre_at(changes, position);
    grid.push_back({seconds_to_samples(program.tempo_map.seconds_at(position), sample_rate),
                    whole_bars_from(metre, position)});
    auto next = tonvel_ir::time::checked_add(position, metre.beat_length());
    if (!next) break;
    position = *next;
  }
  return grid;
}

}  // namespace tonvel_runtime::plan

/*
 * Maps a graph strip to a kind and number: a track or bus keeps its id, and anything else becomes
 * master with 0. The text form is Track(n), Bus(n) or Master.
 */
#include "tonvel_runtime/plan/strip_id.hpp"

#include <fmt/format.h>

#include <variant>

namespace tonvel_runtime::plan {

StripId StripId::of(const tonvel_ir::graph::Strip& strip) {
  using tonvel_ir::graph::Strip;
  if (const auto* t = std::get_if<Strip::Track>(&strip.value)) return {kTrackStrip, t->id};
  if (const auto* b = std::get_if<Strip::Bus>(&strip.value)) return {kBusStrip, b->id};
  return {kMasterStrip, 0};
}

std::string StripId::text() const {
  if (kind == kTrackStrip) return fmt::format("Track({})", number);
  if (kind == kBusStrip) return fmt::format("Bus({})", number);
  return "Master";
}

}  // namespace tonvel_runtime::plan

/*
 * Maps raw names to Space values through kSpaces, whose rows are checked at compile time to follow
 * enum order, so a Space's value indexes its own row.
 */
#include "tonvel_ui/core/space.hpp"

namespace tonvel_ui::core {

namespace {

constexpr bool rows_in_enum_order() {
  for (std::size_t i = 0; i < kSpaces.size(); ++i) {
    if (static_cast<std::size_t>(kSpaces[i].space) != i) return false;
  }
  return true;
}
static_assert(rows_in_enum_order(), "kSpaces lists the spaces in enum order");

}  // namespace

std::optional<Space> space_from_raw(std::string_view raw) {
  for (const SpaceRow& r : kSpaces) {
    if (r.raw == raw) return r.space;
  }
  return std::nullopt;
}

}  // namespace tonvel_ui::core

#include "tonvel_ui/core/code/text_change.hpp"

#include <algorithm>

#include "tonvel_ui/core/source_names.hpp"

namespace tonvel_ui::core {

TextChange text_change(std::string_view before, std::string_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t head = 0;
  while (head < shorter && before[head] == after[head]) ++head;
  // Both texts hold the same bytes up to `head`, so a boundary of one is a
  // boundary of the other.
  while (head > 0 && !is_character_boundary(after, static_cast<std::int64_t>(head))) --head;
  // The common end may not reach into the common start.
  std::size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  while (tail > 0 && !is_character_boundary(after, static_cast<std::int64_t>(after.size() - tail))) --tail;
  return {static_cast<std::int64_t>(head), static_cast<std::int64_t>(before.size() - tail),
          static_cast<std::int64_t>(after.size() - tail)};
}

}  // namespace tonvel_ui::core

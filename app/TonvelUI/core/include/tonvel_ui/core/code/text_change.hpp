#pragma once
// Where a text changed between two versions: the one run of bytes that took
// the place of another, between their common start and their common end
// (UTF-8 offsets, on character boundaries). Undo and redo of a replaced
// text put the caret there.

#include <cstdint>
#include <string_view>

namespace tonvel_ui::core {

struct TextChange {
  // Where both versions begin to differ.
  std::int64_t start = 0;
  // Where the changed run ends in the old text and in the new one.
  std::int64_t old_end = 0;
  std::int64_t new_end = 0;

  bool operator==(const TextChange&) const = default;
};

// Equal texts give an empty change at their end.
TextChange text_change(std::string_view before, std::string_view after);

}  // namespace tonvel_ui::core

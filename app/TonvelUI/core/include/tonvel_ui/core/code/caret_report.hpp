#pragma once
// Where the caret is, as the editor reports it after each selection change:
// the 1-based line (line feeds counted, so "\r\n" ends one line and a lone
// "\r" none), the 1-based column (Unicode scalars since the start of the
// line range, which also ends at "\r", U+2028 and U+2029) and the 0-based
// UTF-8 byte offset.

#include <cstdint>
#include <string_view>

#include "tonvel_ui/core/code/offset_map.hpp"

namespace tonvel_ui::core {

struct CaretReport {
  std::int64_t line = 1;
  std::int64_t column = 1;
  std::int64_t offset = 0;

  bool operator==(const CaretReport&) const = default;
};

// `map` is the map of the same text in UTF-8; `location` is the selection's
// start in UTF-16 units, clamped to the text.
CaretReport caret_report(std::u16string_view text, const OffsetMap& map, std::int64_t location);

}  // namespace tonvel_ui::core

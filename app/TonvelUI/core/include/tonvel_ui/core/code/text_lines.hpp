#pragma once
// Lines of the editor's text, in UTF-16 units. Two notions, as the editor's
// rules need them:
// - Line numbers count line feeds only: "\r\n" ends one line, a lone "\r"
//   ends none (the gutter and the caret report).
// - Line ranges, used for indentation and columns, end at "\n", "\r",
//   "\r\n" (one terminator), U+2028 and U+2029. A range's last line is the
//   one holding its last character, so a selection that ends just after a
//   line feed does not take in the next line.

#include <cstdint>
#include <string_view>

#include "tonvel_ui/core/code/offset_map.hpp"

namespace tonvel_ui::core {

// An offset clamped to 0 … the text's length.
std::int64_t clamp_offset(std::u16string_view text, std::int64_t offset);

// Where the line holding `offset` starts (offset clamped to the text).
std::int64_t line_start(std::u16string_view text, std::int64_t offset);

// The whole lines covering a range, the last line's terminator included.
Utf16Range line_range(std::u16string_view text, Utf16Range range);

// The text of a range, clamped to the text.
std::u16string_view slice(std::u16string_view text, Utf16Range range);

// Number of Unicode scalars in UTF-16 text (a lone surrogate counts one).
std::int64_t scalar_count(std::u16string_view text);

}  // namespace tonvel_ui::core

#pragma once
// Small scanners over source text for the lab's searches of definitions and
// composition lines, matching as the patterns "instrument\s+NAME…" would,
// where \s is a tab, line feed, form feed, carriage return or any Unicode
// separator (Z).

#include <cstddef>
#include <string_view>

namespace tonvel_ui::core::source_scan {

bool is_pattern_space(char32_t c);

// The offset after the white space (as above) that starts at `pos`.
std::size_t skip_spaces(std::string_view text, std::size_t pos);

// The end of the identifier [A-Za-z_][A-Za-z0-9_]* at `pos`; `pos` itself
// when none starts there.
std::size_t identifier_end(std::string_view text, std::size_t pos);

// Whether a line starts at `pos`: the text's start, or just after a line
// terminator (line feed, carriage return, U+0085, U+2028, U+2029).
bool at_line_start(std::string_view text, std::size_t pos);

}  // namespace tonvel_ui::core::source_scan

#pragma once
// The one-line editor of a list parameter ("hertz_list", "scalar_list"):
// the typed text turned into the list committed on Return, and the list
// written back as text.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

inline constexpr std::size_t kListFieldMaxValues = 64;

// The pieces of the text between commas, semicolons and spaces (a tab or a
// line break does not separate), each read whole as a number; what is not a
// finite number above zero is dropped without a word, and the first 64
// values are kept. "440,880;1320" → 440, 880, 1320; "440\t880" → nothing.
std::vector<double> parse_list_field(std::string_view text);

// The list as the field shows it: the numbers as source writes them, joined
// by ", ". [1.5, 2] → "1.5, 2".
std::string list_field_text(std::span<const double> values);

// "440, 880, 1320" for a list of hertz, "1, 2.76, 5.4" for any other.
std::string_view list_field_placeholder(std::string_view unit);
// "Hz, press Return" for a list of hertz, "press Return" for any other.
std::string_view list_field_hint(std::string_view unit);

}  // namespace tonvel_ui::core

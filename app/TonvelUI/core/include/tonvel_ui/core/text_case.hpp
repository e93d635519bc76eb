#pragma once
// Full Unicode lower-casing (the root locale's mapping, where one letter may
// become several: "İ" lowers to "i̇"), for case-insensitive matching and for
// names made from what the user typed. ASCII text takes a byte-wise path.

#include <string>
#include <string_view>

namespace tonvel_ui::core {

std::string lower_case(std::string_view text);

// The same into `out` (replaced), which keeps its storage between calls:
// a search lowers every key of a large document through one buffer.
void lower_case_into(std::string_view text, std::string& out);

}  // namespace tonvel_ui::core

#pragma once
// A message body read as one JSON value. Anything that is not exactly one
// valid JSON text, or that nests deeper than kMaxJsonDepth, reads as null:
// the editor gets no parse-error answer, and the server goes on.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tonvel_lsp {

// No editor message nests beyond a dozen levels (client capabilities are the
// deepest). The cap is counted while parsing, so a hostile body of a hundred
// thousand "[" is refused without building it, and every value the server
// keeps (an id it echoes back) can be written without deep recursion.
inline constexpr std::size_t kMaxJsonDepth = 128;

nlohmann::json parse_body(std::string_view body);

// Compact text with keys in ascending byte order and whole numbers as
// integers; a stray invalid byte in a text is replaced, never thrown on.
std::string compact_text(const nlohmann::json& value);

}  // namespace tonvel_lsp

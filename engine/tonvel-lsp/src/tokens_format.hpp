#pragma once
// The two handlers that work on the document text itself: the formatter's
// canonical text as one whole-document edit, and the highlighter's classes
// as the editor's delta-encoded semantic tokens.

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tonvel_lsp {

// The token types legend: one entry per highlighter class, in class order,
// so a token's type index is its class number. Punctuation shares
// "operator" with the operators.
inline constexpr std::array<std::string_view, 14> kTokenTypes = {
    "keyword", "variable", "number",    "macro",     "enumMember", "string", "comment",
    "operator", "operator", "type",     "function", "parameter",  "class",  "regexp",
};

// Why format_edits gives no edits.
enum class FormatRefusal : std::uint8_t {
  SyntaxErrors,  // the formatter refuses the text
  TooLarge,      // the formatted text is over the 4 MiB a source may have
};

// What the editor is told when a formatted text would be too large to read.
inline constexpr std::string_view kFormattedTooLarge =
    "The formatted text would be larger than 4 MiB, more than a Tonvel source may hold; the document was left as "
    "it is.";

// The edits that make `text` canonical: an empty array when it is canonical
// already, else one edit replacing the whole text.
[[nodiscard]] std::expected<nlohmann::json, FormatRefusal> format_edits(std::string_view text);

// {"data": [line delta, start delta, length, type, 0, ...]} of the text's
// highlight; tokens over a line break, empty or out of order are left out.
nlohmann::json semantic_tokens(std::string_view text);

}  // namespace tonvel_lsp

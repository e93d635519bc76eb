#pragma once
// Where the highlighter's colours land in a manual example: each token's
// byte range clamped to the text and turned into the UTF-16 range the text
// document uses. Tokens stay in the highlighter's order, so a later token
// wins where two overlap.

#include <string_view>
#include <vector>

#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/code/offset_map.hpp"

namespace tonvel_ui::core {

struct CodeTextRange {
  Utf16Range range;
  tonvel_bridge::SyntaxClass kind = tonvel_bridge::SyntaxClass::Identifier;
  // Keywords are set semibold.
  bool semibold = false;
  bool operator==(const CodeTextRange&) const = default;
};

// A token's start and end are clamped to 0…U (U the text's length in
// bytes; a negative length counts as 0) before conversion; a token whose
// range is then empty is left out.
std::vector<CodeTextRange> code_text_ranges(std::string_view text, const std::vector<tonvel_bridge::SyntaxToken>& tokens);

}  // namespace tonvel_ui::core

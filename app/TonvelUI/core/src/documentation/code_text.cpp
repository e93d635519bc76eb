#include "tonvel_ui/core/documentation/code_text.hpp"

#include <algorithm>

namespace tonvel_ui::core {

std::vector<CodeTextRange> code_text_ranges(std::string_view text,
                                            const std::vector<tonvel_bridge::SyntaxToken>& tokens) {
  const OffsetMap map(text);
  const auto bytes = static_cast<std::int64_t>(text.size());
  std::vector<CodeTextRange> out;
  out.reserve(tokens.size());
  for (const auto& token : tokens) {
    const std::int64_t start = std::clamp<std::int64_t>(token.start, 0, bytes);
    // Summed before clamping, so a token that starts before the text still
    // covers what it reaches into.
    const std::int64_t end = std::clamp<std::int64_t>(token.start + std::max<std::int64_t>(token.length, 0), 0, bytes);
    const std::int64_t from = map.utf16_from_utf8(start);
    const std::int64_t to = map.utf16_from_utf8(end);
    if (to <= from) continue;
    out.push_back({{from, to - from}, token.kind, token.kind == tonvel_bridge::SyntaxClass::Keyword});
  }
  return out;
}

}  // namespace tonvel_ui::core

#include "tokens_format.hpp"

#include "request.hpp"
#include "tonvel_compiler/services/highlight.hpp"
#include "tonvel_ir/diag/line_index.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_lsp/positions.hpp"
#include "tonvel_parser/format.hpp"

namespace tonvel_lsp {

std::expected<json, FormatRefusal> format_edits(std::string_view text) {
  auto formatted = tonvel_parser::format::format(text);
  if (!formatted) return std::unexpected(FormatRefusal::SyntaxErrors);
  // Layout can grow a text (a space after each comma of a long list): a
  // result the front end would refuse to read is not handed out.
  if (formatted->size() > tonvel_lexer::kMaxSourceBytes) return std::unexpected(FormatRefusal::TooLarge);
  if (*formatted == text) return json::array();
  const tonvel_ir::diag::LineIndex lines(text);
  const auto end = static_cast<std::uint32_t>(text.size());
  return json::array({{{"newText", std::move(*formatted)}, {"range", range(text, lines, 0, end)}}});
}

json semantic_tokens(std::string_view text) {
  const tonvel_ir::diag::LineIndex lines(text);
  constexpr std::uint32_t kLastType = kTokenTypes.size() - 1;
  // Tokens come in ascending order, so each line is walked once.
  tonvel_ir::diag::Utf16Walker positions(lines, text);
  const std::vector<tonvel_compiler::services::HighlightSpan> tokens = tonvel_compiler::services::highlight(text);
  json data = json::array();
  data.get_ref<json::array_t&>().reserve(5 * tokens.size());
  std::uint32_t previous_line = 0;
  std::uint32_t previous_start = 0;
  for (const tonvel_compiler::services::HighlightSpan& token : tokens) {
    const auto [line, start] = positions.position(token.start);
    const auto [end_line, end] = positions.position(token.start + token.length);
    if (end_line != line || end <= start) continue;
    if (line < previous_line || (line == previous_line && start < previous_start)) continue;
    const std::uint32_t type = std::min(static_cast<std::uint32_t>(token.cls), kLastType);
    data.push_back(line - previous_line);
    data.push_back(line == previous_line ? start - previous_start : start);
    data.push_back(end - start);
    data.push_back(type);
    data.push_back(0);
    previous_line = line;
    previous_start = start;
  }
  return {{"data", std::move(data)}};
}

Server::Messages Server::formatting(const Request& r) {
  // The editor's tab and space options are not read: the formatter's own
  // layout always applies.
  auto document = documents_.find(r.uri);
  if (document == documents_.end()) return reply(r, json::array());
  auto edits = format_edits(document->second.text);
  if (edits) return reply(r, std::move(*edits));
  Messages out = reply(r, json::array());
  if (edits.error() == FormatRefusal::TooLarge) {
    // No edit, as for a text with syntax errors, but the user is told why.
    constexpr int kWarning = 2;
    out.push_back(notification("window/showMessage", {{"message", kFormattedTooLarge}, {"type", kWarning}}));
  }
  return out;
}

Server::Messages Server::semantic_tokens(const Request& r) {
  auto document = documents_.find(r.uri);
  if (document == documents_.end()) return reply(r, {{"data", json::array()}});
  return reply(r, tonvel_lsp::semantic_tokens(document->second.text));
}

}  // namespace tonvel_lsp

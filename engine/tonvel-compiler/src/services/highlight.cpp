// Syntax colouring. Each token is classed from its kind and, for a word,
// from at most three tokens before it and one after it; comments and
// rejected characters get their own spans. The spans are then ordered and
// overlaps dropped, so an editor can paint them front to back.

#include "tonvel_compiler/services/highlight.hpp"

#include <algorithm>
#include <array>

#include "services/tokens.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_semantics/types.hpp"

namespace tonvel_compiler::services {
namespace {

using detail::is_ident;
using tonvel_lexer::Token;
using tonvel_lexer::TokenKind;

// Words that are not reserved but read as part of the language: modifiers,
// articulations and the words of bends and effect lines.
constexpr std::array<std::string_view, 17> kLanguageWords = {
    "of",      "tie",      "pre",     "bend",     "ramp",     "bypass",
    "normal",  "legato",   "tenuto",  "accent",   "marcato",  "tremolo",
    "duration", "velocity", "staccato", "pizzicato", "staccatissimo"};

template <typename Table>
bool contains(const Table& table, std::string_view word) {
  return std::find(table.begin(), table.end(), word) != table.end();
}

bool is(const Token* t, TokenKind kind) { return t && t->kind == kind; }

HighlightClass word_class(const std::vector<Token>& tokens, std::size_t i) {
  const Token& t = tokens[i];
  const std::string_view w = t.text();
  if (w == "or" || w == "and" || w == "not") return HighlightClass::Operator;
  const Token* prev = i > 0 ? &tokens[i - 1] : nullptr;
  const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;

  const bool argument_like = is(next, TokenKind::Colon) && prev && !is(prev, TokenKind::LBrace);
  const bool instrument_name =
      (prev && is_ident(*prev, "instrument")) ||
      (is(prev, TokenKind::Colon) && i >= 3 && is_ident(tokens[i - 3], "instrument"));
  const bool callable = (prev && (is_ident(*prev, "fn") || is_ident(*prev, "pattern"))) ||
                        (is(next, TokenKind::LParen) && !next->newline_before);

  if (tonvel_lexer::is_keyword(w) && !argument_like) return HighlightClass::Keyword;
  if (instrument_name) return HighlightClass::InstrumentName;
  if (callable) return HighlightClass::Callable;
  if (argument_like && (is(prev, TokenKind::LParen) || is(prev, TokenKind::Comma))) {
    return HighlightClass::ArgumentName;
  }
  if (contains(tonvel_semantics::eval::kTypeNames, w) &&
      (is(prev, TokenKind::Colon) || is(prev, TokenKind::Comma) || is(prev, TokenKind::Arrow) ||
       is(prev, TokenKind::Lt))) {
    return HighlightClass::Type;
  }
  if (contains(kLanguageWords, w)) return HighlightClass::Keyword;
  return HighlightClass::Identifier;
}

bool is_number_lead(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '_'; }

void add_token(std::vector<HighlightSpan>& spans, std::string_view text,
               const std::vector<Token>& tokens, std::size_t i) {
  const Token& t = tokens[i];
  const std::uint32_t start = t.span.start;
  const std::uint32_t length = t.span.len();
  switch (t.kind) {
    case TokenKind::Ident: spans.push_back({start, length, word_class(tokens, i)}); return;
    case TokenKind::Str: spans.push_back({start, length, HighlightClass::String}); return;
    case TokenKind::Note:
    case TokenKind::PitchClass: spans.push_back({start, length, HighlightClass::Pitch}); return;
    case TokenKind::Number: {
      std::uint32_t lead = 0;
      if (t.unit() && start <= text.size()) {
        const std::string_view written = text.substr(start, length);
        while (lead < written.size() && is_number_lead(written[lead])) ++lead;
      }
      if (!t.unit() || lead >= length) {
        spans.push_back({start, length, HighlightClass::Number});
      } else {
        spans.push_back({start, lead, HighlightClass::Number});
        spans.push_back({start + lead, length - lead, HighlightClass::Unit});
      }
      return;
    }
    case TokenKind::LParen:
    case TokenKind::RParen:
    case TokenKind::LBrace:
    case TokenKind::RBrace:
    case TokenKind::LBracket:
    case TokenKind::RBracket:
    case TokenKind::Comma:
    case TokenKind::Colon:
    case TokenKind::Semicolon:
    case TokenKind::Dot: spans.push_back({start, length, HighlightClass::Punctuation}); return;
    case TokenKind::Eof: return;
    default: spans.push_back({start, length, HighlightClass::Operator}); return;
  }
}

}  // namespace

std::vector<HighlightSpan> highlight(std::string_view text) {
  const tonvel_lexer::Lexed lexed = tonvel_lexer::lex(text, 0);
  std::vector<HighlightSpan> spans;
  spans.reserve(lexed.tokens.size() + lexed.comments.size());
  for (const auto& c : lexed.comments) {
    spans.push_back({c.span.start, c.span.len(), HighlightClass::Comment});
  }
  for (const auto& d : lexed.diagnostics) {
    if (d.code == "L0001") spans.push_back({d.span.start, d.span.len(), HighlightClass::Unexpected});
  }
  for (std::size_t i = 0; i < lexed.tokens.size(); ++i) add_token(spans, text, lexed.tokens, i);

  std::stable_sort(spans.begin(), spans.end(), [](const HighlightSpan& a, const HighlightSpan& b) {
    return a.start != b.start ? a.start < b.start : a.length < b.length;
  });
  std::vector<HighlightSpan> kept;
  kept.reserve(spans.size());
  std::uint32_t kept_end = 0;
  for (const HighlightSpan& s : spans) {
    if (s.length == 0 || s.start < kept_end) continue;
    kept.push_back(s);
    kept_end = s.start + s.length;
  }
  return kept;
}

}  // namespace tonvel_compiler::services

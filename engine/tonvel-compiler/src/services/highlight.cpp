// Syntax colouring. Each token is classed from its kind and, for a word,
// from at most three tokens before it and one after it; comments and
// rejected characters get their own spans. The tokens are pulled from a
// scanner through a window of five, so no list of a file's tokens is built.
// The spans are then ordered and overlaps dropped, so an editor can paint
// them front to back.

#include "tonvel_compiler/services/highlight.hpp"

#include <algorithm>
#include <array>

#include "services/tokens.hpp"
#include "tonvel_lexer/scanner.hpp"
#include "tonvel_semantics/types.hpp"

namespace tonvel_compiler::services {
namespace {

using detail::is_ident;
using tonvel_lexer::Token;
using tonvel_lexer::TokenKind;

// Scores average five or more bytes per token, and a token gives one span
// (two for a number with a unit): reserving a span per four bytes means the
// list rarely grows, and pages of the reserve never written cost nothing.
constexpr std::size_t kBytesPerSpanEstimate = 4;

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

// A token with its neighbours: the one after it and up to three before it
// (null where the text has none).
struct Around {
  const Token& t;
  const Token* prev;
  const Token* third_before;
  const Token* next;
};

HighlightClass word_class(const Around& a) {
  const Token& t = a.t;
  const std::string_view w = t.text();
  if (w == "or" || w == "and" || w == "not") return HighlightClass::Operator;
  const Token* prev = a.prev;
  const Token* next = a.next;

  const bool argument_like = is(next, TokenKind::Colon) && prev && !is(prev, TokenKind::LBrace);
  const bool instrument_name =
      (prev && is_ident(*prev, "instrument")) ||
      (is(prev, TokenKind::Colon) && a.third_before && is_ident(*a.third_before, "instrument"));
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

void add_token(std::vector<HighlightSpan>& spans, std::string_view text, const Around& a) {
  const Token& t = a.t;
  const std::uint32_t start = t.span.start;
  const std::uint32_t length = t.span.len();
  switch (t.kind) {
    case TokenKind::Ident: spans.push_back({start, length, word_class(a)}); return;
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
  std::vector<HighlightSpan> spans;
  spans.reserve(text.size() / kBytesPerSpanEstimate + 1);
  tonvel_lexer::Scanner scanner(text, 0);
  // Token i sits at ring[i % kWindow]; pulling token i + 1 overwrites
  // token i - 4, which no longer matters.
  constexpr std::size_t kWindow = 5;
  std::array<Token, kWindow> ring;
  std::size_t scanned = 0;
  auto pull = [&] { scanner.next(ring[scanned++ % kWindow]); };
  pull();
  for (std::size_t i = 0;; ++i) {
    const Token& t = ring[i % kWindow];
    if (t.kind == TokenKind::Eof) break;
    pull();
    add_token(spans, text,
              Around{t, i > 0 ? &ring[(i - 1) % kWindow] : nullptr,
                     i >= 3 ? &ring[(i - 3) % kWindow] : nullptr, &ring[(i + 1) % kWindow]});
  }
  // Comments and rejected characters never share a byte with a token, so no
  // span of theirs ties with a token's in the ordering below.
  for (const auto& c : scanner.take_comments()) {
    spans.push_back({c.span.start, c.span.len(), HighlightClass::Comment});
  }
  for (const auto& d : scanner.take_diagnostics()) {
    if (d.code == "L0001") spans.push_back({d.span.start, d.span.len(), HighlightClass::Unexpected});
  }

  std::stable_sort(spans.begin(), spans.end(), [](const HighlightSpan& a, const HighlightSpan& b) {
    return a.start != b.start ? a.start < b.start : a.length < b.length;
  });
  // Empty spans and spans overlapping a kept one are dropped, in place: the
  // kept ones move down over the dropped ones, never past an unread one.
  std::size_t kept = 0;
  std::uint32_t kept_end = 0;
  for (const HighlightSpan& s : spans) {
    if (s.length == 0 || s.start < kept_end) continue;
    spans[kept++] = s;
    kept_end = s.start + s.length;
  }
  spans.resize(kept);
  return spans;
}

}  // namespace tonvel_compiler::services

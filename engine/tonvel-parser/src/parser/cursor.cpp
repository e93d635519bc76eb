// Cursor, reporting and recovery operations shared by the whole grammar.

#include <fmt/format.h>

#include "parser/parser_impl.hpp"
#include "tonvel_parser/edit_distance.hpp"
#include "tonvel_parser/parser.hpp"

namespace tonvel_parser::parser {

using tonvel_ir::diag::with_fix;
using tonvel_ir::diag::with_related;
using tonvel_ir::diag::with_suggestion;

// Scanning the first batch here ensures that peek() has a token before any grammar method runs.
Parser::Parser(std::string_view text, uint32_t file)
    : text_(text), file_(file), scanner_(text, file), ring_(kRingSize) {
  scan_batch();
}

// Fills up to kBatchSize ring slots, indexed by scanned_ modulo kRingSize, and stops early once
// the Eof token is stored. Only the scanner call time is added to lex_time_.
void Parser::scan_batch() {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (size_t i = 0; i < kBatchSize && !eof_scanned_; ++i) {
    Token& t = ring_[scanned_ % kRingSize];
    scanner_.next(t);
    ++scanned_;
    eof_scanned_ = t.kind == TokenKind::Eof;
  }
  lex_time_ += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0);
  // The rest of the text is expected to need as many tree bytes per byte
  // as the part read so far.
  if (prev_end_ > 0) {
    const double per_byte = static_cast<double>(arena_->bytes_taken()) / prev_end_;
    arena_->expect_more(static_cast<size_t>(per_byte * static_cast<double>(text_.size() - prev_end_)));
  }
}

// Returns the current token and advances past it. Eof is never consumed, so repeated bumps at the
// end keep returning Eof.
const Token& Parser::bump() {
  const Token& t = peek();
  if (t.kind != TokenKind::Eof) {
    ++pos_;
    prev_end_ = t.span.end;
    // Refills once at most one scanned token is left unread, so the current token and the one
    // after it stay scanned.
    if (pos_ + 1 >= scanned_ && !eof_scanned_) scan_batch();
  }
  return t;
}

bool Parser::at_word(std::string_view word) const {
  return peek().kind == TokenKind::Ident && peek().text() == word;
}

bool Parser::eat(TokenKind kind) {
  if (!at(kind)) return false;
  bump();
  return true;
}

bool Parser::eat_word(std::string_view word) {
  if (!at_word(word)) return false;
  bump();
  return true;
}

// This is false at Eof as well as at a line break, so loops guarded by it also stop at the end of
// input.
bool Parser::same_line() const { return !peek().newline_before && !at_eof(); }

bool Parser::next_on_line_is(TokenKind kind) const {
  const Token& n = peek_at();
  // The address check rejects the case where peek_at() yields the current token itself.
  return &n != &peek() && n.kind == kind && !n.newline_before;
}

ast::Span Parser::span_from(uint32_t start) const {
  // The end is clamped to start, so a construct that consumed nothing gets an empty span. Example:
  // start 40 with prev_end_ 30 gives 40..40.
  return ast::Span{file_, start, prev_end_ < start ? start : prev_end_};
}

std::string_view Parser::source_text(const Token& t) const {
  // Tokens starting at or past the end of the text, such as Eof, give an empty view.
  if (t.span.start >= text_.size()) return {};
  return text_.substr(t.span.start, t.span.len());
}

// Consumes the token only on success. It must be a unitless integer from 0 through 0xFFFFFFFF;
// anything else is left in place.
std::optional<uint32_t> Parser::small_int() {
  const Token& t = peek();
  const tonvel_lexer::NumLit n = t.number();
  if (t.kind != TokenKind::Number || !n.is_int() || t.unit()) return std::nullopt;
  if (n.int_value < 0 || n.int_value > 0xFFFFFFFFLL) return std::nullopt;
  bump();
  return static_cast<uint32_t>(n.int_value);
}

void Parser::err(ast::Span span, std::string message) {
  report(Diagnostic::error("P1002", span, std::move(message)));
}

// On failure nothing is consumed. The fix inserts the missing punctuation right after the previous
// token.
bool Parser::expect(TokenKind kind) {
  if (eat(kind)) return true;
  const std::string_view text = tonvel_lexer::punctuation_text(kind);
  auto d = Diagnostic::error("P1002", peek().span,
                             fmt::format("expected '{}', found {}", text, describe(peek())));
  report(with_fix(std::move(d), fmt::format("insert '{}'", text), empty_span(prev_end_),
                  std::string(text)));
  return false;
}

bool Parser::expect_word(std::string_view word) {
  if (eat_word(word)) return true;
  report(Diagnostic::error("P1002", peek().span,
                           fmt::format("expected '{}', found {}", word, describe(peek()))));
  return false;
}

std::optional<ast::Ident> Parser::any_word() {
  if (!at_ident()) return std::nullopt;
  const Token& t = bump();
  return ast::Ident{keep(t.text()), t.span};
}

// When the word would fall on the next line, the error sits at an empty span after the previous
// token rather than on that line's first token.
std::optional<ast::Ident> Parser::any_word_or_err(std::string_view what) {
  if (!same_line()) {
    report(Diagnostic::error("P1002", empty_span(prev_end_), fmt::format("expected {}", what)));
    return std::nullopt;
  }
  if (at_ident()) return any_word();
  report(Diagnostic::error("P1002", peek().span,
                           fmt::format("expected {}, found {}", what, describe(peek()))));
  return std::nullopt;
}

// Reserved words and note or pitch-class literals are reported and then consumed, so the caller
// moves on. Any other token is reported and left in place.
std::optional<ast::Ident> Parser::ident(std::string_view what) {
  const Token& t = peek();
  if (t.kind == TokenKind::Ident) {
    if (!tonvel_lexer::is_keyword(t.text())) return any_word();
    report(Diagnostic::error(
        "P1010", t.span,
        fmt::format("'{}' is a reserved word and cannot be used as {}", t.text(), what)));
    bump();
    return std::nullopt;
  }
  if (t.kind == TokenKind::Note || t.kind == TokenKind::PitchClass) {
    auto d = Diagnostic::error(
        "P1011", t.span,
        fmt::format("'{}' is a note or pitch-class literal and cannot be used as {}",
                    source_text(t), what));
    report(with_suggestion(
        std::move(d), "choose a name that does not look like a note (for example a lowercase name)"));
    bump();
    return std::nullopt;
  }
  report(Diagnostic::error("P1002", t.span,
                           fmt::format("expected {}, found {}", what, describe(t))));
  return std::nullopt;
}

void Parser::close_brace(ast::Span open) {
  if (eat(TokenKind::RBrace)) return;
  const ast::Span here = peek().span;
  // Skips a repeat report when an unclosed-block error already sits on this same token, so nested
  // blocks that all run into one token yield one error.
  for (const auto& d : diags_) {
    if (d.code == "P1003" && d.span == here) return;
  }
  auto d = Diagnostic::error("P1003", here, "this block is never closed");
  d = with_related(std::move(d), open, "the block starts here");
  report(with_fix(std::move(d), "insert '}'", empty_span(prev_end_), "\n}"));
}

// Skips tokens until a '}', ';' or line-starting token appears at bracket depth zero, and never
// consumes that token. Brackets opened while skipping raise the depth, so breaks inside them do
// not stop it. A current token that starts a line returns at once, which is why callers bump
// before syncing.
void Parser::sync() {
  uint32_t depth = 0;
  while (!at_eof()) {
    const Token& t = peek();
    if (depth == 0 &&
        (t.kind == TokenKind::RBrace || t.kind == TokenKind::Semicolon || t.newline_before)) {
      return;
    }
    switch (t.kind) {
      case TokenKind::LParen:
      case TokenKind::LBracket:
      case TokenKind::LBrace:
        ++depth;
        break;
      case TokenKind::RParen:
      case TokenKind::RBracket:
      case TokenKind::RBrace:
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
    bump();
  }
}

// depth_ is raised even when the limit is exceeded. Only the first overflow is reported.
bool Parser::enter() {
  ++depth_;
  if (depth_ <= kMaxNesting) return true;
  if (!nesting_reported_) {
    nesting_reported_ = true;
    report(Diagnostic::error("P1004", peek().span,
                             fmt::format("nesting is deeper than {} levels", kMaxNesting)));
  }
  return false;
}

ast::Expr Parser::failed_entry() {
  ast::Expr e = error_expr(peek().span);
  sync();
  return e;
}

std::optional<std::string_view> closest_word(std::string_view word,
                                             const std::vector<std::string_view>& candidates) {
  // A word of one character only matches at distance 0, two characters allow distance 1, and
  // longer words allow up to 2. A candidate must beat the limit strictly, and on ties the earliest
  // candidate wins. Example: "fnn" against "fn" has distance 1, which is below 3.
  const uint32_t limit = word.size() <= 1 ? 1 : word.size() == 2 ? 2 : 3;
  std::optional<std::string_view> best;
  uint32_t best_distance = limit;
  for (std::string_view c : candidates) {
    const uint32_t d = edit_distance(word, c);
    if (d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace tonvel_parser::parser

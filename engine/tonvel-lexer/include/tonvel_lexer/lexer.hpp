#pragma once
// The lexer: one source file's text to tokens, comments and coded
// diagnostics (L0001 to L0007), in one forward pass. It never stops early.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/diag/span.hpp"
#include "tonvel_lexer/text_store.hpp"
#include "tonvel_lexer/token.hpp"

namespace tonvel_lexer {

// Largest source text that is lexed (4 MiB). Every span offset is an unsigned
// 32-bit number, and an editor buffer larger than this is not a score anyone
// writes by hand; a larger text is refused with L0007 without being scanned.
inline constexpr size_t kMaxSourceBytes = 4194304;

// A comment, kept so the formatter can put it back.
struct Comment {
  // As written, markers included. A line comment has no line feed and no
  // trailing white space (Unicode White_Space).
  std::string text;
  // From the marker's first byte to the comment's end; for a line comment up
  // to the line feed or the end of the text, taken before trimming.
  tonvel_ir::diag::Span span;
  bool block = false;     // /* */ rather than //
  bool own_line = false;  // no token precedes it on its line

  friend bool operator==(const Comment&, const Comment&) = default;
};

// A lexed text. The tokens view the source text and `values`: they are valid
// while both live (a Lexed can be moved, not copied).
struct Lexed {
  std::vector<Token> tokens;  // in source order; always ends with exactly one Eof
  TextStore values;           // the values of strings written with escapes
  std::vector<Comment> comments;
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;  // all errors, in the order found
};

// Lexes a UTF-8 text; every span carries `file`. Pure: no state survives.
Lexed lex(std::string_view text, uint32_t file);

// The 49 reserved words, in their fixed order.
inline constexpr std::array<std::string_view, 49> kReservedWords = {
    "import",    "const",  "let",     "fn",        "pattern", "instrument", "composition",
    "if",        "then",   "else",    "for",       "in",      "repeat",     "return",
    "true",      "false",  "and",     "or",        "not",     "play",       "chord",
    "rest",      "sequence", "voice", "parallel",  "at",      "tuplet",     "transpose",
    "swing",     "tempo",  "signature", "key",     "seed",    "tuning",     "master",
    "bus",       "audio",  "clip",    "marker",    "effects", "automate",   "graph",
    "node",      "out",    "model",   "preset",    "send",    "default",    "tonvel",
};

// True when `word` is one of the reserved words (exact, case-sensitive).
bool is_keyword(std::string_view word);

}  // namespace tonvel_lexer

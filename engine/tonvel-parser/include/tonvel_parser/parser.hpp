#pragma once
// The recovering recursive-descent parser: one source text to a complete
// syntax tree plus coded diagnostics (P1001 to P1013). It never gives up:
// problems become diagnostics, `error` expressions or skipped tokens.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_lexer/lexer.hpp"
#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::parser {

// Deepest nesting of expressions, blocks and value positions the parser
// descends into. The parser recurses a few frames per level; 96 is far beyond
// any score a person writes and bounds the recursion of every tree walk too
// (chains along left operands, which enter no level, are walked with loops:
// see ast::left_spine_child).
inline constexpr uint32_t kMaxNesting = 96;

struct Parsed {
  ast::File file;
  // Lexer diagnostics in lexing order, then parser diagnostics in the order
  // produced.
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
  // The lexer's comments, unchanged (the formatter puts them back).
  std::vector<tonvel_lexer::Comment> comments;

  // True when any diagnostic is an error (lexer diagnostics included).
  bool has_errors() const;
};

struct TimedParse {
  Parsed parsed;
  std::chrono::nanoseconds lex_time{0};
  // The rest of the time: parsing, which pulls its tokens as it goes.
  std::chrono::nanoseconds parse_time{0};
};

// Lexes and parses `text`; every span carries `file`. Pure.
TimedParse parse_timed(std::string_view text, uint32_t file);

// The same without the durations.
Parsed parse(std::string_view text, uint32_t file);

}  // namespace tonvel_parser::parser

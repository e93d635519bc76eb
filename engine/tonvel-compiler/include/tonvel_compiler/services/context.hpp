#pragma once
// The lexical analysis of a cursor position that completion, hover and
// signature help share: the partial word before the cursor, the block the
// cursor stands in, the innermost named call still open there and whether
// the word begins a statement. It reads only the token list, never the
// syntax tree, so it works on text that does not parse.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_lexer/token.hpp"

namespace tonvel_compiler::services {

// The kind of an enclosing brace block, in declaration order.
enum class BlockKind : std::uint8_t {
  Top,
  Composition,
  Track,
  Audio,
  Bus,
  Master,
  Effects,
  Instrument,
  Graph,
  Automate,
  Fn,
  Pattern,
};

struct Block {
  BlockKind kind = BlockKind::Top;
  // The engine named by the block's `model` line; only an Instrument block
  // carries one.
  std::optional<std::string> model;

  bool operator==(const Block&) const = default;
};

struct Context {
  // The run of ASCII letters, digits, "_" and "#" that ends at the cursor.
  std::string prefix;
  // The innermost open call that has a name: the callee and the index of its
  // "(" in the token list.
  std::optional<std::pair<std::string, std::size_t>> call;
  Block block;
  // Tokens (end of file excluded) that end at or before `prefix_start`.
  std::size_t tokens_before = 0;
  std::uint32_t prefix_start = 0;
  bool at_statement_start = false;
};

// The context at a byte offset of `text`, whose tokens are `tokens`. An
// offset past the end counts as the end; one inside a character gives an
// empty prefix.
Context context(std::string_view text, const std::vector<tonvel_lexer::Token>& tokens,
                std::uint32_t offset);

}  // namespace tonvel_compiler::services

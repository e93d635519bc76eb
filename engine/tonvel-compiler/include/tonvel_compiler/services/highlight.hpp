#pragma once
// Syntax colouring from the tokens alone: a class for every token and
// comment of a text. Needs no modules and no index, so it runs on every
// keystroke on the caller's thread.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tonvel_compiler::services {

// The numbers are shared with the editors that colour by them.
enum class HighlightClass : std::uint32_t {
  Keyword = 0,         // also the modifier and articulation words
  Identifier = 1,
  Number = 2,          // the digits of a numeric literal
  Unit = 3,            // its unit suffix
  Pitch = 4,           // note or pitch-class literal
  String = 5,
  Comment = 6,
  Operator = 7,        // also "and", "or", "not"
  Punctuation = 8,     // ( ) { } [ ] , : ; .
  Type = 9,            // a type name where a type is written
  Callable = 10,       // a function or pattern being defined, or a callee
  ArgumentName = 11,   // the name of a named argument
  InstrumentName = 12, // an instrument being defined, or its base
  Unexpected = 13,     // a character the lexer rejected
};

struct HighlightSpan {
  std::uint32_t start = 0;   // byte offset
  std::uint32_t length = 0;  // bytes
  HighlightClass cls = HighlightClass::Identifier;

  bool operator==(const HighlightSpan&) const = default;
};

// Sorted by start, never overlapping, none empty.
std::vector<HighlightSpan> highlight(std::string_view text);

}  // namespace tonvel_compiler::services

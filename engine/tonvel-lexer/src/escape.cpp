/*
 * Renders one code point as it reads between quotes in a message: common control characters,
 * quotes and backslash escaped, printable ASCII plain, anything else hex-coded.
 */
#include "escape.hpp"

#include <charconv>

namespace tonvel_lexer {

std::string escape_char(char32_t cp) {
  switch (cp) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\'': return "\\'";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: break;
  }
  if (cp >= 0x20 && cp <= 0x7E) return std::string(1, static_cast<char>(cp));
  char hex[8];
  const auto res = std::to_chars(hex, hex + sizeof hex, static_cast<uint32_t>(cp), 16);
  return "\\u{" + std::string(hex, res.ptr) + "}";
}

}  // namespace tonvel_lexer

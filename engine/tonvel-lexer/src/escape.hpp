#pragma once
// How a character is shown inside quotes in a message: `\t`, `\n`, `\r`,
// `\'`, `\"` and `\\` escaped, printable ASCII as itself, anything else as
// `\u{...}` in lower-case hexadecimal without leading zeros.

#include <string>

namespace tonvel_lexer {

std::string escape_char(char32_t cp);

}  // namespace tonvel_lexer

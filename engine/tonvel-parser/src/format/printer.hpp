#pragma once
// The formatter's printer: one pass over a syntax tree without errors,
// putting the comments back by their source positions.

#include <string>
#include <string_view>

#include "tonvel_parser/parser.hpp"

namespace tonvel_parser::format {

// The canonical text of a parse without errors of `source`.
std::string print_file(std::string_view source, const parser::Parsed& parsed);

}  // namespace tonvel_parser::format

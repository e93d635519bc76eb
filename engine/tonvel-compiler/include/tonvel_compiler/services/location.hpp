#pragma once
// A source range as the editor shows it: the file's path and both ends as
// byte offsets and as lines and character columns.

#include <cstdint>
#include <string>

#include "tonvel_compiler/compile_output.hpp"
#include "tonvel_ir/diag/span.hpp"

namespace tonvel_compiler {

struct Location {
  std::string path;
  std::uint32_t file_id = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t line = 1;  // of start, from 1
  std::uint32_t column = 1;  // of start, from 1, in characters
  std::uint32_t end_line = 1;
  std::uint32_t end_column = 1;

  bool operator==(const Location&) const = default;
};

// The location of a span; a file that is not among `sources` gives an empty
// path and line and column 1 at both ends.
Location location_of(const SourceMap& sources, tonvel_ir::diag::Span span);

}  // namespace tonvel_compiler

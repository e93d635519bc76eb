#pragma once
// The sources a compile read, as its reports name them. A diagnostic's span
// file number indexes the list.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_ir/diag/line_index.hpp"

namespace tonvel_driver {

// One module the compile read, under the name its diagnostics report: the
// module's own name for a standard module, the main module and a name
// ending in ".tonvel", else its module path (src/lib/util.tonvel). Text and
// line index are shared with the compile.
struct Source {
  Source(std::string name, std::shared_ptr<const std::string> text,
         std::shared_ptr<const tonvel_ir::diag::LineIndex> lines)
      : name(std::move(name)), text(std::move(text)), lines(std::move(lines)) {}
  // A source that belongs to no compile (the formatter's input), indexed now.
  Source(std::string name, std::string text);

  std::string name;
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const tonvel_ir::diag::LineIndex> lines;
};

// In file order.
using SourceList = std::vector<Source>;

}  // namespace tonvel_driver

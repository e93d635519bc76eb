#pragma once
// The table of top-level definitions shared by name resolution and
// evaluation: every definition of every loaded module by name.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tonvel_base/string_map.hpp"
#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_parser/ast.hpp"
#include "tonvel_semantics/modules.hpp"

namespace tonvel_semantics {

namespace eval {

// One top-level definition of any loaded module.
struct Global {
  enum class Kind : uint8_t { Constant, Function, Pattern, Instrument };
  Kind kind = Kind::Constant;
  const tonvel_parser::ast::Item* item = nullptr;  // lives as long as the ModuleSet
  uint32_t file = 0;
  tonvel_ir::diag::Span name_span;
  bool is_std = false;
};

}  // namespace eval

namespace resolve {

// The top-level definitions of every loaded module by name.
using Globals = tonvel_base::StringMap<eval::Global>;

}  // namespace resolve

// The top-level definitions of every loaded module, visible everywhere
// whatever the imports. A project definition replaces a standard one; two
// definitions of one name of the same kind of module, and definitions taking
// a built-in name, are S2002 errors appended to `diagnostics`.
resolve::Globals collect_globals(const modules::ModuleSet& modules,
                                 std::vector<tonvel_ir::diag::Diagnostic>& diagnostics);

}  // namespace tonvel_semantics

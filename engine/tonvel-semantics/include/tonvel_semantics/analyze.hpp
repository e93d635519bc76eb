#pragma once
// The semantic stage of one compile: the diagnostics of parsing and loading,
// the table of top-level definitions, name resolution, the chosen
// composition run into a Program, the check of the definitions the
// composition did not use, and the final sorted list of diagnostics. Also
// the editor services' shortcut to the symbol index alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_ir/registry.hpp"
#include "tonvel_semantics/globals.hpp"
#include "tonvel_semantics/limits.hpp"
#include "tonvel_semantics/modules.hpp"
#include "tonvel_semantics/resolve/resolve.hpp"
#include "tonvel_semantics/resolve/symbol_index.hpp"

namespace tonvel_semantics {

struct Analysis {
  // Present only when a composition ran to its end and no error remains.
  std::optional<tonvel_ir::music::Program> program;
  // Sorted by (file, start, end, code) without repeats of one code at one span.
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
  resolve::SymbolIndex index;
  uint64_t steps = 0;  // evaluation steps used
  // The entry file declares at least one composition.
  bool has_composition = false;
};

// Runs the composition titled `composition`, or the entry file's first one
// when no title is given. Never fails as a whole: the absence of a program
// and the diagnostics tell what went wrong. Only borrows the modules and the
// registry: the result refers to neither.
Analysis analyze(const modules::ModuleSet& modules, const tonvel_ir::registry::Registry& registry,
                 const std::optional<std::string>& composition, const Limits& limits);

// The symbol index alone, without evaluating anything; every diagnostic is
// dropped.
resolve::SymbolIndex index_symbols(const modules::ModuleSet& modules,
                                   const tonvel_ir::registry::Registry& registry);

}  // namespace tonvel_semantics

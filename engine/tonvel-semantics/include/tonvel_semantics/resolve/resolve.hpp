#pragma once
// Name resolution: one walk over every loaded file, before anything is
// evaluated, that builds the symbol index and reports the names that do not
// exist (S2001) and the calls whose arguments do not fit the called function
// or pattern (S2005), and a parameter name given twice in one function or
// pattern (S2013). It knows no values: what a name is comes from the
// syntax tree and from the table of top-level definitions.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/registry.hpp"
#include "tonvel_parser/ast.hpp"
#include "tonvel_parser/expr_text.hpp"
#include "tonvel_semantics/globals.hpp"
#include "tonvel_semantics/modules.hpp"
#include "tonvel_semantics/resolve/symbol_index.hpp"

namespace tonvel_semantics::resolve {

struct Resolution {
  SymbolIndex index;
  // The errors, at most `max_diagnostics` of them and then Q6008; files
  // whose parse failed contribute none.
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
  // The list reached its limit and ends in Q6008: the analysis stops.
  bool stopped = false;
};

// The index is always complete; reporting stops at the limit of the
// evaluation limits record, so a file full of unknown names costs at most
// that many did-you-mean searches.
Resolution resolve(const modules::ModuleSet& modules, const tonvel_ir::registry::Registry& registry,
                   const Globals& globals, uint64_t max_diagnostics);

// Hover texts of types and parameter lists: `List<Pitch>`,
// `notes: List<Pitch>, step: Duration = 1/8`. The same canonical text the
// formatter prints.
inline std::string type_detail(const tonvel_parser::ast::TypeExpr& ty) {
  return tonvel_parser::format::type_text(ty);
}
inline std::string params_detail(const tonvel_parser::ast::NodeList<tonvel_parser::ast::Param>& params) {
  return tonvel_parser::format::params_text(params);
}

}  // namespace tonvel_semantics::resolve

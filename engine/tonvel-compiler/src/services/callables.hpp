#pragma once
// The top-level functions and patterns of a module set, found by name.

#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_parser/ast.hpp"
#include "tonvel_semantics/modules.hpp"

namespace tonvel_compiler::services::detail {

// Calls visit("fn" or "pattern", parameters) for each top-level `fn` or
// `pattern` named `name`, modules in load order and items in source order,
// until visit returns true.
template <typename Visit>
void visit_callables(const tonvel_semantics::modules::ModuleSet& modules, std::string_view name,
                     Visit visit) {
  for (const auto& file : modules.files) {
    if (!file.parsed) continue;
    for (const auto& item : file.parsed->file.items) {
      if (const auto* fn = tonvel_parser::ast::get_if<tonvel_parser::ast::FnItem>(&item)) {
        if (fn->name.name == name && visit(std::string_view("fn"), fn->params)) return;
      } else if (const auto* pat =
                     tonvel_parser::ast::get_if<tonvel_parser::ast::PatternItem>(&item)) {
        if (pat->name.name == name && visit(std::string_view("pattern"), pat->params)) return;
      }
    }
  }
}

}  // namespace tonvel_compiler::services::detail

// The table of top-level definitions shared by resolution and evaluation.

#include "tonvel_semantics/globals.hpp"

#include <fmt/format.h>

#include <array>

#include "tonvel_semantics/builtins.hpp"

namespace tonvel_semantics {

namespace ast = tonvel_parser::ast;
using tonvel_ir::diag::Diagnostic;

namespace {

// Names the language itself gives a meaning that a definition could hide:
// the built-in functions, the playing note of a graph and the constants that
// are not mode or chord words.
bool is_reserved(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kWords = {"note", "pi", "tau", "on", "off"};
  for (std::string_view w : kWords) {
    if (w == name) return true;
  }
  return builtins::find(name) != nullptr;
}

// The name and kind of an item that defines a top-level name.
std::optional<std::pair<const ast::Ident*, eval::Global::Kind>> definition(const ast::Item& item) {
  using Kind = eval::Global::Kind;
  if (const auto* let = ast::get_if<ast::LetDecl>(&item)) {
    return std::pair{&let->name, Kind::Constant};
  }
  if (const auto* fn = ast::get_if<ast::FnItem>(&item)) return std::pair{&fn->name, Kind::Function};
  if (const auto* pat = ast::get_if<ast::PatternItem>(&item)) {
    return std::pair{&pat->name, Kind::Pattern};
  }
  if (const auto* ins = ast::get_if<ast::InstrumentItem>(&item)) {
    return std::pair{&ins->name, Kind::Instrument};
  }
  return std::nullopt;
}

}  // namespace

resolve::Globals collect_globals(const modules::ModuleSet& modules,
                                 std::vector<Diagnostic>& diagnostics) {
  // Standard modules first, so that a project definition of the same name
  // comes later and takes the entry's place.
  std::vector<const modules::SourceFile*> order;
  for (const auto& f : modules.files) {
    if (f.is_std) order.push_back(&f);
  }
  for (const auto& f : modules.files) {
    if (!f.is_std) order.push_back(&f);
  }
  resolve::Globals table;
  for (const modules::SourceFile* f : order) {
    for (const ast::Item& item : f->parsed->file.items) {
      auto def = definition(item);
      if (!def) continue;
      const ast::Ident& name = *def->first;
      auto existing = table.find(name.name);
      if (existing != table.end() && existing->second.is_std == f->is_std) {
        diagnostics.push_back(tonvel_ir::diag::with_related(
            Diagnostic::error("S2002", name.span,
                              fmt::format("'{}' is defined twice", name.name)),
            existing->second.name_span, "first defined here"));
        continue;
      }
      if (is_reserved(name.name)) {
        diagnostics.push_back(Diagnostic::error(
            "S2002", name.span,
            fmt::format("'{}' is a built-in name and cannot be redefined", name.name)));
        continue;
      }
      eval::Global g;
      g.kind = def->second;
      g.item = &item;
      g.file = f->id;
      g.name_span = name.span;
      g.is_std = f->is_std;
      table.insert_or_assign(std::string(name.name), g);
    }
  }
  return table;
}

}  // namespace tonvel_semantics

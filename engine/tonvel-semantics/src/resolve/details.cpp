// The hover texts of definitions that depend on the item's shape.

#include <fmt/format.h>

#include "resolve/resolver.hpp"

namespace tonvel_semantics::resolve {

using tonvel_parser::format::expr_text;

// Builds the one-line hover texts kept as each definition's detail. item_detail picks the item's
// kind and formats its header. It hands lets to let_detail, which the statement walk also uses,
// and instruments to instrument_detail.
std::string let_detail(const ast::LetDecl& decl) {
  return fmt::format("{} {} = {}", decl.is_const ? "const" : "let", decl.name.name,
                     expr_text(decl.value));
}

namespace {

std::string instrument_detail(const ast::InstrumentItem& ins) {
  // An instrument with a base shows only the base, and its members are not looked at.
  if (ins.base) return fmt::format("instrument {}: {}", ins.name.name, ins.base->name);
  // Without a base, the first model member found is shown; an instrument with neither shows its
  // name alone.
  for (const ast::InstrMember& m : ins.members) {
    if (const auto* model = ast::get_if<ast::ModelMember>(&m.kind)) {
      return fmt::format("instrument {} (model {})", ins.name.name, model->name.name);
    }
  }
  return fmt::format("instrument {}", ins.name.name);
}

}  // namespace

std::string item_detail(const ast::Item& item) {
  if (const auto* let = ast::get_if<ast::LetDecl>(&item)) return let_detail(*let);
  if (const auto* fn = ast::get_if<ast::FnItem>(&item)) {
    return fmt::format("fn {}({}){}", fn->name.name, params_detail(fn->params),
                       fn->ret ? " -> " + type_detail(*fn->ret) : std::string());
  }
  if (const auto* pat = ast::get_if<ast::PatternItem>(&item)) {
    return fmt::format("pattern {}({})", pat->name.name, params_detail(pat->params));
  }
  if (const auto* ins = ast::get_if<ast::InstrumentItem>(&item)) return instrument_detail(*ins);
  if (const auto* comp = ast::get_if<ast::CompositionItem>(&item)) {
    return fmt::format("composition \"{}\"", comp->title.value);
  }
  // Any other item kind gets an empty detail.
  return {};
}

}  // namespace tonvel_semantics::resolve

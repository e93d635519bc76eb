// The exec side of the instrument and effect resolution.

#include "exec/internal.hpp"
#include "instr/convert.hpp"
#include "instr/effect.hpp"
#include "instr/instrument.hpp"

namespace tonvel_semantics::exec {

Result<double> canonical(Analyzer& a, tonvel_ir::registry::ParamUnit unit, const value::Value& v,
                         Span span, std::string_view label) {
  if (auto x = instr::canonical(a, unit, v, span, label)) return *x;
  return eval::kStop;
}

std::optional<tonvel_ir::music::EffectSpec> effect_line(Analyzer& a, const ast::EffectItem& item) {
  return instr::effect_spec(a, item);
}

std::shared_ptr<const tonvel_ir::music::InstrumentSpec> track_instrument(Analyzer& a,
                                                                         const ast::Ident& ty) {
  return instr::resolve_instrument(a, ty);
}

}  // namespace tonvel_semantics::exec

// The exec side of the instrument and effect resolution.

#include "exec/internal.hpp"
#include "instr/convert.hpp"
#include "instr/effect.hpp"
#include "instr/resolver.hpp"

namespace tonvel_semantics::exec {

Result<double> canonical(Evaluator& a, tonvel_ir::registry::ParamUnit unit, const value::Value& v,
                         Span span, std::string_view label) {
  // An empty result from the converter becomes the evaluator's stop value; no message is added
  // here.
  if (auto x = instr::canonical(a, unit, v, span, label)) return *x;
  return eval::kStop;
}

std::optional<tonvel_ir::music::EffectSpec> effect_line(Builder& b, const ast::EffectItem& item) {
  // Both helpers hand the builder's instrument registry to the instr layer.
  return instr::effect_spec(b.instruments, item);
}

std::shared_ptr<const tonvel_ir::music::InstrumentSpec> track_instrument(Builder& b,
                                                                         const ast::Ident& ty) {
  return b.instruments.resolve(ty);
}

}  // namespace tonvel_semantics::exec

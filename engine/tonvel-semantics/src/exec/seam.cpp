// The exec side of the instrument and effect resolution.

#include "exec/internal.hpp"
#include "tonvel_semantics/instr/convert.hpp"

namespace tonvel_semantics::exec {

Result<double> canonical(Analyzer& a, tonvel_ir::registry::ParamUnit unit, const value::Value& v,
                         Span span, std::string_view label) {
  if (auto x = instr::canonical(a, unit, v, span, label)) return *x;
  return eval::kStop;
}

// SEAM: replaced by instr::effect_spec once it lands. Until then an effect
// line the registry knows becomes its kind with the default mix.
std::optional<tonvel_ir::music::EffectSpec> effect_line(Analyzer& a, const ast::EffectItem& item) {
  const auto* desc = a.registry->effect(item.kind.name);
  if (desc == nullptr) return std::nullopt;
  tonvel_ir::music::EffectSpec spec;
  spec.kind = item.kind.name;
  if (item.preset) spec.preset = item.preset->name;
  spec.mix = desc->default_mix;
  spec.bypass = item.bypass;
  spec.span = item.span;
  return spec;
}

// SEAM: replaced by instr::resolve_instrument once it lands. Until then a
// track names an engine model of the registry directly.
std::shared_ptr<const tonvel_ir::music::InstrumentSpec> track_instrument(Analyzer& a,
                                                                         const ast::Ident& ty) {
  if (a.registry->engine(ty.name) == nullptr) return nullptr;
  auto spec = std::make_shared<tonvel_ir::music::InstrumentSpec>();
  spec->name = ty.name;
  spec->model = ty.name;
  return spec;
}

}  // namespace tonvel_semantics::exec

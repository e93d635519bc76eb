// One effect line: registry effect, preset, named arguments and the mix.

#include "instr/effect.hpp"

#include <fmt/format.h>

#include "instr/convert.hpp"

namespace tonvel_semantics::instr {

namespace ast = tonvel_parser::ast;
using tonvel_ir::music::EffectSpec;

std::optional<EffectSpec> effect_spec(eval::Analyzer& a, const ast::EffectItem& item) {
  const auto* desc = a.registry->effect(item.kind.name);
  if (desc == nullptr) {
    std::vector<std::string_view> cands;
    for (const auto& e : a.registry->effects) cands.push_back(e.kind);
    a.unknown("S2021", "effect", item.kind.name, item.kind.span, cands);
    return std::nullopt;
  }
  const std::string context = fmt::format("effect '{}'", desc->kind);
  EffectSpec spec;
  spec.kind = desc->kind;
  spec.mix = desc->default_mix;
  spec.bypass = item.bypass;
  spec.span = item.span;

  if (item.preset) {
    const tonvel_ir::registry::PresetDesc* preset = nullptr;
    for (const auto& p : desc->presets) {
      if (p.name == item.preset->name) preset = &p;
    }
    if (preset == nullptr) {
      std::vector<std::string_view> cands;
      for (const auto& p : desc->presets) cands.push_back(p.name);
      a.unknown("S2022", fmt::format("preset of {}", context), item.preset->name,
                item.preset->span, cands);
      return std::nullopt;
    }
    apply_preset(spec.params, *preset);
    spec.preset = preset->name;
  }

  bool ok = true;
  for (const ast::Arg& arg : item.args) {
    if (!arg.name) {
      std::string names;
      for (const auto& p : desc->params) names += p.name + ", ";
      a.err_hint("S2005", arg.span, fmt::format("arguments of {} must be named", context),
                 fmt::format("parameters: {}mix", names));
      ok = false;
      continue;
    }
    const tonvel_ir::registry::ParamDesc* param = nullptr;
    for (const auto& p : desc->params) {
      if (p.name == arg.name->name) param = &p;
    }
    if (param != nullptr) {
      auto v = a.eval_word(arg.value);
      if (!v) {
        ok = false;
        continue;
      }
      auto pv = convert_param(a, context, *param, *v, arg.value.span);
      if (!pv) {
        ok = false;
        continue;
      }
      spec.params[param->name] = std::move(*pv);
    } else if (arg.name->name == "mix") {
      auto v = a.eval(arg.value);
      if (!v) {
        ok = false;
        continue;
      }
      const std::string label = fmt::format("mix of {}", context);
      auto x = canonical(a, tonvel_ir::registry::ParamUnit::Ratio, *v, arg.value.span, label);
      if (!x || check_range(a, label, tonvel_ir::registry::ParamUnit::Ratio, arg.value.span, *x,
                            0.0, 1.0)) {
        ok = false;
        continue;
      }
      spec.mix = *x;
    } else {
      std::vector<std::string_view> cands;
      for (const auto& p : desc->params) cands.push_back(p.name);
      cands.push_back("mix");
      a.unknown("S2023", fmt::format("parameter of {}", context), arg.name->name,
                arg.name->span, cands);
      ok = false;
    }
  }
  if (!ok) return std::nullopt;
  return spec;
}

}  // namespace tonvel_semantics::instr

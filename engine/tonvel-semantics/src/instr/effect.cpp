// One effect line: registry effect, preset, named arguments and the mix.

#include "instr/effect.hpp"

#include <fmt/format.h>

#include "instr/convert.hpp"

namespace tonvel_semantics::instr {

namespace ast = tonvel_parser::ast;
using tonvel_ir::music::EffectSpec;

std::optional<EffectSpec> effect_spec(Resolver& r, const ast::EffectItem& item) {
  // An unknown kind is refused at once, with every registry effect kind offered as a candidate.
  const auto* desc = r.registry().effect(item.kind.name);
  if (desc == nullptr) {
    std::vector<std::string_view> cands;
    for (const auto& e : r.registry().effects) cands.push_back(e.kind);
    r.ev().unknown("S2021", "effect", item.kind.name, item.kind.span, cands);
    return std::nullopt;
  }
  const std::string context = fmt::format("effect '{}'", desc->kind);
  EffectSpec spec;
  spec.kind = desc->kind;
  // The mix starts at the registry default. A preset only writes params, so only an explicit mix
  // argument changes it.
  spec.mix = desc->default_mix;
  spec.bypass = item.bypass;
  spec.span = item.span;

  if (item.preset) {
    const tonvel_ir::registry::PresetDesc* preset = nullptr;
    // There is no break, so when two presets share a name the last one is used.
    for (const auto& p : desc->presets) {
      if (p.name == item.preset->name) preset = &p;
    }
    if (preset == nullptr) {
      std::vector<std::string_view> cands;
      for (const auto& p : desc->presets) cands.push_back(p.name);
      r.ev().unknown("S2022", fmt::format("preset of {}", context), item.preset->name,
                     item.preset->span, cands);
      return std::nullopt;
    }
    // The preset is applied before the arguments, so named arguments override preset values.
    apply_preset(spec.params, *preset);
    spec.preset = preset->name;
  }

  bool ok = true;
  for (const ast::Arg& arg : item.args) {
    // The hint lists the parameters followed by mix, for example "parameters: time, feedback,
    // mix".
    if (!arg.name) {
      std::string names;
      for (const auto& p : desc->params) names += p.name + ", ";
      r.ev().err_hint("S2005", arg.span, fmt::format("arguments of {} must be named", context),
                      fmt::format("parameters: {}mix", names));
      // The loop goes on after a failure so that every bad argument of the line is reported.
      ok = false;
      continue;
    }
    const tonvel_ir::registry::ParamDesc* param = nullptr;
    // The last descriptor with a matching name wins.
    for (const auto& p : desc->params) {
      if (p.name == arg.name->name) param = &p;
    }
    if (param != nullptr) {
      // Parameter values go through eval_word, while the mix goes through eval.
      auto v = r.ev().eval_word(arg.value);
      if (!v) {
        ok = false;
        continue;
      }
      auto pv = convert_param(r.ev(), context, *param, *v, arg.value.span);
      if (!pv) {
        ok = false;
        continue;
      }
      spec.params[param->name] = std::move(*pv);
    } else if (arg.name->name == "mix") {
      auto v = r.ev().eval(arg.value);
      if (!v) {
        ok = false;
        continue;
      }
      const std::string label = fmt::format("mix of {}", context);
      // The mix is read as a Ratio and must lie in [0, 1], so 1.5 is refused.
      auto x = canonical(r.ev(), tonvel_ir::registry::ParamUnit::Ratio, *v, arg.value.span, label);
      if (!x || check_range(r.ev(), label, tonvel_ir::registry::ParamUnit::Ratio, arg.value.span,
                            *x, 0.0, 1.0)) {
        ok = false;
        continue;
      }
      spec.mix = *x;
    } else {
      std::vector<std::string_view> cands;
      for (const auto& p : desc->params) cands.push_back(p.name);
      cands.push_back("mix");
      r.ev().unknown("S2023", fmt::format("parameter of {}", context), arg.name->name,
                     arg.name->span, cands);
      ok = false;
    }
  }
  // A single bad argument drops the whole effect, but only after all arguments were reported.
  if (!ok) return std::nullopt;
  return spec;
}

}  // namespace tonvel_semantics::instr

// Resolving instrument names: definitions (with their base chain, model,
// presets, parameters, slots and graph) and bare engine models.

#include "instr/resolver.hpp"

#include <fmt/format.h>

#include <utility>

#include "eval/guards.hpp"
#include "instr/convert.hpp"
#include "instr/graph.hpp"

namespace tonvel_semantics::instr {

namespace ast = tonvel_parser::ast;
using tonvel_ir::registry::EngineDesc;
using value::Value;

namespace {

// Slot parameters are named as the slot name, a dot and the parameter, so this prefix test is how
// they are found.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Exact-name linear search over the engine's parameters; nullptr when none matches.
const tonvel_ir::registry::ParamDesc* find_param(const EngineDesc& engine, std::string_view name) {
  for (const auto& p : engine.params) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Converts and stores one named value for the parameter `full_name`.
bool set_param(eval::Evaluator& a, InstrumentSpec& spec, std::string_view context,
               const tonvel_ir::registry::ParamDesc& desc, const ast::Expr& value) {
  // The value is evaluated with eval_word and converted by convert_param against the descriptor.
  // It is stored under the descriptor's name, so a later member setting the same parameter
  // replaces an earlier value.
  auto v = a.eval_word(value);
  if (!v) return false;
  auto pv = convert_param(a, context, desc, *v, value.span);
  if (!pv) return false;
  spec.params[desc.name] = std::move(*pv);
  return true;
}

// A slot line names a slot of the engine and the kind to place in it. When the engine has a
// parameter named after the slot, the kind is converted and stored there. When it only has
// parameters prefixed with the slot name and a dot, the kind is stored as a plain string.
// Otherwise the slot is unknown. Arguments then set the prefixed parameters: for slot `s`, an
// argument `position` sets "s.position".
bool build_slot(eval::Evaluator& a, const EngineDesc& engine, InstrumentSpec& spec,
                std::string_view context, const ast::SlotMember& slot) {
  const std::string prefix = std::string(slot.slot.name) + ".";
  const auto* own = find_param(engine, slot.slot.name);
  bool has_prefixed = false;
  for (const auto& p : engine.params) has_prefixed = has_prefixed || starts_with(p.name, prefix);

  if (own != nullptr) {
    auto pv = convert_param(a, context, *own, Value::str(slot.kind.name), slot.kind.span);
    if (!pv) return false;
    spec.params[std::string(own->name)] = std::move(*pv);
  } else if (has_prefixed) {
    spec.params[std::string(slot.slot.name)] = tonvel_ir::music::ParamValue{std::string(slot.kind.name)};
  } else {
    // The candidates are the part before the first dot of each dotted parameter, so a slot name
    // appears once for each of its parameters.
    std::vector<std::string_view> cands;
    for (const auto& p : engine.params) {
      const std::string_view n = p.name;
      const auto dot = n.find('.');
      if (dot != std::string_view::npos) cands.push_back(n.substr(0, dot));
    }
    a.unknown("S2023", fmt::format("slot of {}", context), slot.slot.name, slot.slot.span, cands);
    return false;
  }

  for (const ast::Arg& arg : slot.args) {
    // Slot arguments must all be named; the first unnamed one ends the slot.
    if (!arg.name) {
      a.err_hint("S2005", arg.span,
                 fmt::format("arguments of slot '{}' must be named", slot.slot.name),
                 "for example: pluck(position: 0.35)");
      return false;
    }
    const std::string full = prefix + std::string(arg.name->name);
    const auto* desc = find_param(engine, full);
    if (desc == nullptr) {
      std::vector<std::string_view> cands;
      // The candidates are the slot's parameter names with the "slot." prefix removed.
      for (const auto& p : engine.params) {
        if (starts_with(p.name, prefix))
          cands.push_back(std::string_view(p.name).substr(prefix.size()));
      }
      a.unknown("S2023", fmt::format("parameter of slot '{}' of {}", slot.slot.name, context),
                arg.name->name, arg.name->span, cands);
      return false;
    }
    // Arguments are stored as they are converted, so when one fails, those before it are already
    // written into spec.
    if (!set_param(a, spec, context, *desc, arg.value)) return false;
  }
  return true;
}

// One member of a definition; false when it was refused (and reported).
bool build_instrument(Resolver& r, const EngineDesc& engine, InstrumentSpec& spec,
                      const ast::InstrMember& member) {
  const std::string context = fmt::format("model '{}'", engine.model);
  // Model lines were already applied by build_definition before any member is built, so here they
  // are simply accepted.
  if (ast::holds<ast::ModelMember>(member.kind)) return true;
  if (const auto* pm = ast::get_if<ast::PresetMember>(&member.kind)) {
    for (const auto& preset : engine.presets) {
      if (preset.name == pm->name.name) {
        // Presets are applied in member order, at their place among the surrounding parameter
        // lines.
        apply_preset(spec.params, preset);
        return true;
      }
    }
    std::vector<std::string_view> cands;
    for (const auto& preset : engine.presets) cands.push_back(preset.name);
    r.ev().unknown("S2022", fmt::format("preset of {}", context), pm->name.name, pm->name.span,
                   cands);
    return false;
  }
  if (const auto* param = ast::get_if<ast::ParamMember>(&member.kind)) {
    const auto* desc = find_param(engine, param->name.name);
    if (desc == nullptr) {
      std::vector<std::string_view> cands;
      for (const auto& p : engine.params) cands.push_back(p.name);
      r.ev().unknown("S2023", fmt::format("parameter of {}", context), param->name.name,
                     param->name.span, cands);
      return false;
    }
    return set_param(r.ev(), spec, context, *desc, param->value);
  }
  if (const auto* slot = ast::get_if<ast::SlotMember>(&member.kind)) {
    return build_slot(r.ev(), engine, spec, context, *slot);
  }
  // Any other member kind is taken to be a graph; its patch replaces one inherited from the base.
  const auto& graph = ast::get<ast::GraphMember>(member.kind);
  auto patch = build_graph(r, engine.model, graph, member.span);
  if (!patch) return false;
  spec.patch = std::move(*patch);
  return true;
}

// Steps after the base: the model pass, the engine, the members. Nothing
// when the definition fails.
std::shared_ptr<const InstrumentSpec> build_definition(Resolver& r,
                                                       const ast::InstrumentItem& item) {
  InstrumentSpec spec;
  // A derived definition starts from a copy of its base's resolved spec with only the name
  // replaced. The base goes through Resolver::resolve, which catches inheritance cycles and caches
  // it. A failed base fails this definition with no further report.
  if (item.base) {
    auto base = r.resolve(*item.base);
    if (!base) return nullptr;
    spec = *base;
    spec.name = item.name.name;
  } else {
    spec.name = item.name.name;
  }

  const ast::Ident* first_model = nullptr;
  // All model lines are applied before any other member, and the last one sets the model. With a
  // base, a model differing from the inherited one is refused, while repeating it is allowed.
  // Without a base, later model lines replace earlier ones.
  for (const auto& m : item.members) {
    const auto* mm = ast::get_if<ast::ModelMember>(&m.kind);
    if (mm == nullptr) continue;
    if (first_model == nullptr) first_model = &mm->name;
    if (!spec.model.empty() && spec.model != mm->name.name && item.base) {
      r.ev().err_hint("S2027", mm->name.span,
                      fmt::format("'{}' inherits model '{}' and cannot change it to '{}'",
                                  item.name.name, spec.model, mm->name.name),
                      "define a new instrument without a base");
      return nullptr;
    }
    spec.model = mm->name.name;
  }
  const auto& registry = r.registry();
  if (spec.model.empty()) {
    // The hint suggests the registry's first engine, or a fixed name when the registry lists none.
    const std::string first =
        registry.engines.empty() ? std::string("plucked_string") : registry.engines.front().model;
    r.ev().err_hint("S2025", item.name.span,
                    fmt::format("instrument '{}' has no model", item.name.name),
                    fmt::format("add a line such as: model {}", first));
    return nullptr;
  }
  const EngineDesc* engine = registry.engine(spec.model);
  if (engine == nullptr) {
    std::vector<std::string_view> cands;
    for (const auto& e : registry.engines) cands.push_back(e.model);
    // The error points at the first model line, or at the instrument's name when no model line was
    // written.
    const ast::Ident& at = first_model != nullptr ? *first_model : item.name;
    r.ev().unknown("S2020", "engine model", spec.model, at.span, cands);
    return nullptr;
  }

  bool ok = true;
  // build_instrument runs before `ok` is tested, so every member is built and reported even after
  // an earlier one fails.
  for (const auto& m : item.members) ok = build_instrument(r, *engine, spec, m) && ok;
  if (!ok) return nullptr;
  // The graph may have been inherited, so a derived patch instrument need not write its own.
  if (spec.model == "patch" && !spec.patch) {
    r.ev().err_hint(
        "G5004", item.name.span,
        fmt::format("instrument '{}' uses the patch engine but has no graph", item.name.name),
        "add: graph { node osc = sine(freq: note.freq)  out osc }");
    return nullptr;
  }
  return std::make_shared<const InstrumentSpec>(std::move(spec));
}

}  // namespace

// The cache is consulted first, so each resolved name is built and reported once, null outcomes
// included. A global must be an instrument definition; it is built with its name on stack_ and the
// outcome is cached. A non-global engine model becomes a spec with no parameters, except the patch
// model, which needs a graph. Anything else is reported with the instrument definitions and engine
// models as candidates.
std::shared_ptr<const InstrumentSpec> Resolver::resolve(const ast::Ident& name) {
  if (auto hit = cache_.find(name.name); hit != cache_.end()) {
    return hit->second;
  }
  if (auto g = ev_.globals().find(name.name); g != ev_.globals().end()) {
    const auto* item = g->second.kind == eval::Global::Kind::Instrument
                           ? ast::get_if<ast::InstrumentItem>(g->second.item)
                           : nullptr;
    if (item == nullptr) {
      ev_.err("S2003", name.span, fmt::format("'{}' is not an instrument", name.name));
      return nullptr;
    }
    // A name already on stack_ closes a cycle; with stack_ holding A and B and name A, the message
    // reads "A → B → A".
    for (const auto& on_stack : stack_) {
      if (on_stack != name.name) continue;
      std::string chain;
      for (const auto& s : stack_) {
        if (!chain.empty()) chain += " → ";
        chain += s;
      }
      ev_.err("S2012", name.span,
              fmt::format("instrument inheritance cycle: {} → {}", chain, name.name));
      return nullptr;
    }
    // The definition sees the program's globals but none of the caller's
    // local names.
    stack_.push_back(std::string(name.name));
    std::shared_ptr<const tonvel_ir::music::InstrumentSpec> outcome;
    {
      // The swap ends with this block, before stack_ is popped and the outcome cached, so the
      // caller's scopes are back whatever build_definition returned.
      eval::ScopeSwap own_scopes(ev_, eval::Scope{}, false);
      outcome = build_definition(*this, *item);
    }
    stack_.pop_back();
    cache_.emplace(name.name, outcome);
    return outcome;
  }
  const auto& registry = registry_;
  if (registry.engine(name.name) != nullptr) {
    if (name.name == "patch") {
      ev_.err_hint("G5004", name.span, "the patch engine needs a graph",
                   "define an instrument with `model patch` and a `graph { … }` block");
      return nullptr;
    }
    auto spec = std::make_shared<const InstrumentSpec>(
        InstrumentSpec{std::string(name.name), std::string(name.name), {}, std::nullopt});
    cache_.emplace(name.name, spec);
    return spec;
  }
  std::vector<std::string_view> cands;
  for (const auto& [n, g] : ev_.globals()) {
    if (g.kind == eval::Global::Kind::Instrument) cands.push_back(n);
  }
  for (const auto& e : registry.engines) cands.push_back(e.model);
  ev_.unknown("S2001", "instrument", name.name, name.span, cands);
  return nullptr;
}

}  // namespace tonvel_semantics::instr

/*
 * Prints reference pages built from the compiler registry, chosen by the first positional word: an
 * overview of every engine, effect and patch node, a name list for one category, or the page of a
 * single entry with its parameters or ports and its presets. With --json the registry's own JSON
 * is re-indented and printed instead. Each page is built as one string and written once.
 * params_table is shared by the engine and effect pages.
 */
#include "tonvel_cli/commands/docs.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "text.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_cli/output.hpp"
#include "tonvel_compiler/registry.hpp"

namespace tonvel_cli {
namespace {

namespace reg = tonvel_ir::registry;
using tonvel_base::message_number_text;
using ParamUnit = reg::ParamUnit;

struct UnitText {
  ParamUnit unit;
  std::string_view text;
};

// The unit word shown after a parameter's range. Scalar maps to an empty word, so a plain number
// prints bare; a unit missing from this table also prints empty through unit_text's fallback.
constexpr UnitText kUnitTexts[] = {
    {ParamUnit::Scalar, ""},      {ParamUnit::Ratio, "ratio"},     {ParamUnit::Decibel, "dB"},       {ParamUnit::Hertz, "Hz"},
    {ParamUnit::Seconds, "s"},    {ParamUnit::Semitones, "st"},    {ParamUnit::Count, "count"},      {ParamUnit::Degrees, "deg"},
    {ParamUnit::HertzList, "Hz list"}, {ParamUnit::ScalarList, "list"}, {ParamUnit::Choice, "choice"},
};

std::string_view unit_text(ParamUnit unit) {
  for (const UnitText& row : kUnitTexts) {
    if (row.unit == unit) return row.text;
  }
  return "";
}

std::string num(double v) { return message_number_text(v); }

// Appended to engine and effect pages; with no presets only the PRESETS heading is printed.
std::string presets_block(const std::vector<reg::PresetDesc>& presets) {
  std::string text = "\nPRESETS\n";
  for (const auto& p : presets) text += fmt::format("  {} {}\n", pad_right(p.name, 20), p.doc);
  return text;
}

std::string engine_page(const reg::EngineDesc& e) {
  // The range prints as "MIDI low..high"; for example, range {21, 108} gives "MIDI 21..108", and
  // an unpitched engine gets " (unpitched)" after it.
  return fmt::format("{} — engine `{}` ({})\n{}\nMethod: {}\nRange: MIDI {}..{}{}\nArticulations: {}\n\nPARAMETERS\n{}",
                     e.title, e.model, e.family, e.doc, e.method, e.range[0], e.range[1],
                     e.pitched ? "" : " (unpitched)", fmt::join(e.articulations, ", "), params_table(e.params)) +
         presets_block(e.presets);
}

std::string effect_page(const reg::EffectDesc& e) {
  // Latency is shown in both of its parts, seconds and samples.
  return fmt::format("{} — effect `{}` ({})\n{}\nDefault mix: {}   Latency: {} s + {} samples\n\nPARAMETERS\n{}",
                     e.title, e.kind, e.category, e.doc, num(e.default_mix), num(e.latency.seconds),
                     e.latency.samples, params_table(e.params)) +
         presets_block(e.presets);
}

std::string node_page(const reg::PatchNodeDesc& n) {
  std::string text = fmt::format("{} — patch node `{}` ({})\n{}\n\nPORTS\n", n.title, n.kind, n.category, n.doc);
  for (const auto& p : n.ports) {
    text += fmt::format("  {} {} .. {} {} (default {}){}\n      {}\n", pad_right(p.name, 14), num(p.min), num(p.max),
                        unit_text(p.unit), num(p.default_value), p.constant_only ? ", constant only" : "", p.doc);
  }
  return text;
}

std::string overview(const reg::Registry& r) {
  std::string text = fmt::format("Tonvel {} — {} instrument engines, {} effects, {} patch nodes\n\n", "0.1",
                                 r.engines.size(), r.effects.size(), r.patch_nodes.size());
  text += "ENGINES (model)\n";
  for (const auto& e : r.engines) {
    text += fmt::format("  {} {} {} presets  {}\n", pad_right(e.model, 18), pad_right(e.family, 12), e.presets.size(),
                        e.title);
  }
  text += "\nEFFECTS\n";
  for (const auto& e : r.effects) {
    text += fmt::format("  {} {} {} presets  {}\n", pad_right(e.kind, 18), pad_right(e.category, 12),
                        e.presets.size(), e.title);
  }
  text += "\nPATCH NODES\n";
  for (const auto& n : r.patch_nodes) {
    text += fmt::format("  {} {} {}\n", pad_right(n.kind, 18), pad_right(n.category, 12), n.title);
  }
  text += "\ntonvel docs <name> shows parameters, ranges, units and presets.\n";
  return text;
}

// Shared by the three category lists. name picks the field that identifies an entry: the model for
// engines, the kind for effects and nodes.
template <typename Entries, typename Name>
std::string name_list(const Entries& entries, Name name) {
  std::string text;
  for (const auto& e : entries) text += fmt::format("{} {}\n", pad_right(name(e), 18), e.title);
  return text;
}

}  // namespace

std::string params_table(std::span<const reg::ParamDesc> params) {
  std::string text;
  for (const reg::ParamDesc& p : params) {
    const std::string name = pad_right(p.name, 26);
    // Choice parameters list their options instead of a range. List units have no single range or
    // default, so only the unit word is shown for them.
    if (p.unit == ParamUnit::Choice) {
      text += fmt::format("  {} {} (default {})\n      {}\n", name, fmt::join(p.choices, " | "),
                          p.default_choice.value_or(""), p.doc);
    } else if (p.unit == ParamUnit::HertzList || p.unit == ParamUnit::ScalarList) {
      text += fmt::format("  {} {}\n      {}\n", name, unit_text(p.unit), p.doc);
    } else {
      text += fmt::format("  {} {} .. {} {} (default {}){}\n      {}\n", name, num(p.min), num(p.max),
                          unit_text(p.unit), num(p.default_value), p.automatable ? ", automatable" : "", p.doc);
    }
  }
  return text;
}

Outcome cmd_docs(const Args& args) {
  const reg::Registry& r = tonvel_compiler::registry();
  if (args.has("json")) {
    // The registry's own key order, indented. A failed write is Io, except
    // a reader that went away.
    return write_stdout(nlohmann::ordered_json::parse(r.to_json()).dump(2) + "\n");
  }
  std::string text;
  const std::string word = args.positional.empty() ? "" : args.positional.front();
  // word is empty both with no positional word and with an empty first word. Only the first case
  // gets the overview; the second falls through to the name lookups.
  if (word.empty() && args.positional.empty()) {
    text = overview(r);
  } else if (word == "engines") {
    text = name_list(r.engines, [](const reg::EngineDesc& e) { return e.model; });
  } else if (word == "effects") {
    text = name_list(r.effects, [](const reg::EffectDesc& e) { return e.kind; });
  } else if (word == "nodes") {
    text = name_list(r.patch_nodes, [](const reg::PatchNodeDesc& n) { return n.kind; });
  } else if (const auto* engine = r.engine(word)) {
    text = engine_page(*engine);
  } else if (const auto* effect = r.effect(word)) {
    text = effect_page(*effect);
  } else if (const auto* node = r.patch_node(word)) {
    text = node_page(*node);
  } else {
    return std::unexpected(Usage{fmt::format("tonvel docs: nothing named '{}' (try `tonvel docs`)", word)});
  }
  return write_stdout(text);
}

}  // namespace tonvel_cli

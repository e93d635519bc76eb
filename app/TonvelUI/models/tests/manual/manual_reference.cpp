/*
 * Turns the engine library's registry and the standard instrument list into the Markdown text of
 * four manual chapters, each a string paired with its file path under the manual folder.
 * reference_chapters calls one chapter writer per file. Every writer starts with chapter_start,
 * then writes one "##" section per registry entry, in registry order. Free registry text passes
 * through reference_markdown before it is placed; names set in code spans and numbers are placed
 * without it. Parameter and port tables share the unit names of reference_unit and the number text
 * of reference_number.
 */
#include "manual_reference.hpp"

#include <fmt/format.h>

#include <map>
#include <string_view>

#include "tonvel_base/number_text.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"

namespace tonvel_ui::models::testing {
// The writers' helpers, in a namespace of their own: the test binary is
// compiled a few files at a time as one unit.
namespace reference_writing {

using tonvel_bridge::EffectDescription;
using tonvel_bridge::EngineDescription;
using tonvel_bridge::ParamDescription;
using tonvel_bridge::PatchNodeDescription;
using tonvel_bridge::PatchPortDescription;
using tonvel_bridge::PresetDescription;

// Every chapter starts with this HTML comment, so a rendered page does not show it but the file
// tells an editor how it is made.
constexpr std::string_view kGeneratedNote =
    "<!-- Written from the registry of the engine library by the manual's content test (tonvel_ui_models_tests): "
    "after changing an engine, an effect, a patch node or a standard instrument, run it with "
    "TONVEL_UPDATE_GOLDENS=1 and review the change. -->\n\n";

// Registry text in a Markdown run. Outside code spans, the marks the
// manual's reader would take for markup are escaped: a "*" that could open
// emphasis, a "[" that could open a link, and every "|" and "\\" (tables
// split cells at "|"); code spans stay as written.
std::string reference_markdown(std::string_view text) {
  // One pass, character by character; a backslash goes in front of a character only while outside
  // a code span.
  std::string out;
  bool in_code = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The backtick flips the state before the test below, and backticks are never escaped
    // themselves; an unmatched backtick leaves the rest of the text unescaped.
    if (c == '`') in_code = !in_code;
    // A "*" counts as opening emphasis only if a non-space follows it and another "*" comes later.
    // For example "*a*" becomes "\*a*", because the closing "*" is the last character, while in "2
    // * 3" nothing is escaped.
    const bool opens_emphasis = c == '*' && i + 1 < text.size() && text[i + 1] != ' ' &&
                                text.find('*', i + 1) != std::string_view::npos;
    // A "[" is escaped whenever "](" appears anywhere from here on, even if it belongs to a later
    // bracket.
    const bool opens_link = c == '[' && text.find("](", i) != std::string_view::npos;
    if (!in_code && (c == '\\' || c == '|' || opens_emphasis || opens_link)) out += '\\';
    out += c;
  }
  return out;
}

// The start of a chapter: the note on how it is written, and its title.
std::string chapter_start(std::string_view title) { return fmt::format("{}# {}\n\n", kGeneratedNote, title); }

// All numbers in the tables and range lines go through this one helper, so they read the same in
// every chapter.
std::string reference_number(double v) { return tonvel_base::message_number_text(v); }

// The unit of a parameter or port as the tables name it.
std::string_view reference_unit(std::string_view unit) {
  // Built once, on first use; a unit missing from the map appears as the registry spells it.
  static const std::map<std::string_view, std::string_view> kUnits = {
      {"scalar", "number"},     {"ratio", "ratio"},  {"decibel", "dB"},    {"hertz", "Hz"},
      {"seconds", "s"},         {"semitones", "st"}, {"count", "count"},   {"degrees", "deg"},
      {"hertz_list", "Hz list"}, {"scalar_list", "list"}, {"choice", "choice"}};
  const auto found = kUnits.find(unit);
  return found == kUnits.end() ? unit : found->second;
}

// Wraps each name in backticks, comma separated: {"a", "b"} gives "`a`, `b`", and an empty list
// gives "".
std::string code_list(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "`" : ", `") + name + "`";
  return out;
}

// A pitch name with sharps, C4 being MIDI 60.
std::string reference_pitch(std::int64_t midi) {
  static constexpr std::string_view kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // Floor division, so negative keys fall in the right octave. MIDI 60 gives 60/12 - 1 = 4, so C4.
  // MIDI -1 gives (-1 - 11)/12 - 1 = -2 and name index 11, so B-2.
  const std::int64_t octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
  return fmt::format("{}{}", kNames[((midi % 12) + 12) % 12], octave);
}

std::string param_row(const ParamDescription& p) {
  std::string range;
  std::string fallback;
  // A choice parameter shows its choices as its range. Its default is in backticks, or an empty
  // cell when it has none; min, max and default_value are not used.
  if (p.unit == "choice") {
    range = code_list(p.choices.value_or(std::vector<std::string>{}));
    fallback = p.default_choice ? "`" + *p.default_choice + "`" : "";
  } else if (p.unit == "hertz_list" || p.unit == "scalar_list") {
    range = fmt::format("{} to {} each, at most 256", reference_number(p.min), reference_number(p.max));
    fallback = "empty";
  } else {
    range = fmt::format("{} to {}", reference_number(p.min), reference_number(p.max));
    fallback = reference_number(p.default_value);
  }
  std::string doc = reference_markdown(p.doc);
  // Added after escaping, so it always ends the description cell.
  if (p.automatable) doc += " Automatable.";
  return fmt::format("| `{}` | {} | {} | {} | {} |\n", p.name, reference_unit(p.unit), range, fallback, doc);
}

// extra_row goes in after the registry rows and before the blank line that ends the table.
// effects_chapter uses it for the mix row.
std::string params_table(const std::vector<ParamDescription>& params, const std::string& extra_row = {}) {
  std::string out = "| Parameter | Unit | Range | Default | Description |\n|---|---|---|---|---|\n";
  for (const ParamDescription& p : params) out += param_row(p);
  out += extra_row;
  return out + "\n";
}

std::string presets_list(const std::vector<PresetDescription>& presets) {
  if (presets.empty()) return "No presets.\n\n";
  std::string out = "Presets:\n\n";
  for (const PresetDescription& preset : presets) {
    out += fmt::format("- `{}`: {}\n", preset.name, reference_markdown(preset.doc));
  }
  return out + "\n";
}

std::string engines_chapter(const std::vector<EngineDescription>& engines) {
  std::string out = chapter_start("Instrument engines");
  // The count in the opening sentence is the number of engines given, so it follows the registry.
  out += fmt::format(
      "Every instrument plays on one of these {} engines. Name an engine with `model` in an instrument definition, "
      "or directly after a track's colon; the [standard instruments](std-instruments.md) are engines with one of "
      "their presets. [Instruments, presets and parameters](../guide/instruments.md) shows how to write the "
      "values.\n\n",
      engines.size());
  out +=
      "For every parameter the tables give its unit, its range and its default. A parameter marked automatable can "
      "change during a piece with `automate instrument.name` ([Automation](../guide/automation.md)). A name with a "
      "point belongs to a group of parameters; a group named like a choice parameter, such as `envelope`, is a slot "
      "that can be set in one line: `envelope adsr(attack: 10ms)`.\n\n";
  for (const EngineDescription& e : engines) {
    out += fmt::format("## {}\n\n", e.model);
    out += fmt::format("**{}** ({}). {}\n\n", reference_markdown(e.title), e.family, reference_markdown(e.doc));
    out += fmt::format("How it sounds: {}.\n\n", reference_markdown(e.method));
    // A pitched engine whose range does not hold exactly two keys gets no range sentence, and the
    // line then starts with the space of " Articulations".
    if (!e.pitched) {
      out += "Unpitched: every note plays the same sound, whatever its pitch.";
    } else if (e.range.size() == 2) {
      out += fmt::format("Playing range: {} to {} (MIDI {} to {}).", reference_pitch(e.range[0]),
                         reference_pitch(e.range[1]), e.range[0], e.range[1]);
    }
    out += fmt::format(" Articulations: {}.\n\n", code_list(e.articulations));
    out += params_table(e.params);
    out += presets_list(e.presets);
  }
  return out;
}

std::string effects_chapter(const std::vector<EffectDescription>& effects) {
  std::string out = chapter_start("Effects");
  out += fmt::format(
      "These {} effects go in the `effects` block of a track, a bus or the master, in the order the signal passes "
      "them: the effect's name, an optional preset and named arguments, as in `reverb hall(mix: 0.2)` ([Effects, "
      "buses and the master](../guide/mixing.md)).\n\n",
      effects.size());
  out +=
      "Every effect also takes `mix`, the share of the processed signal from 0 (dry) to 1 (wet); the tables give "
      "its default for each effect. A parameter marked automatable can change during a piece with `automate "
      "effect.name` ([Automation](../guide/automation.md)).\n\n";
  for (const EffectDescription& e : effects) {
    out += fmt::format("## {}\n\n", e.kind);
    out += fmt::format("**{}** ({}). {}\n\n", reference_markdown(e.title), e.category, reference_markdown(e.doc));
    // mix is not among an effect's registered params, so its row is built here from default_mix
    // and always sits last in the table.
    const std::string mix = fmt::format(
        "| `mix` | ratio | 0 to 1 | {} | Share of the processed signal. Automatable. |\n", reference_number(e.default_mix));
    out += params_table(e.params, mix);
    out += presets_list(e.presets);
  }
  return out;
}

std::string port_row(const PatchPortDescription& p) {
  std::string doc = reference_markdown(p.doc);
  if (p.constant_only) doc += " Constant only.";
  // Ports have no choice or list form: every row shows min to max and a numeric default.
  return fmt::format("| `{}` | {} | {} to {} | {} | {} |\n", p.name, reference_unit(p.unit), reference_number(p.min),
                     reference_number(p.max), reference_number(p.default_value), doc);
}

std::string nodes_chapter(const std::vector<PatchNodeDescription>& nodes) {
  std::string out = chapter_start("Patch nodes");
  out += fmt::format(
      "The graph of a `patch` instrument is built from these {} kinds of node ([Patch "
      "instruments](../guide/patches.md)). Each `node` line calls a kind with values for its ports, by name or in "
      "the order listed: `node tone = lowpass(in: osc, cutoff: 1200Hz)`. A port takes a constant in its unit, "
      "another node, or a value of the note (`note.freq`, `note.pitch`, `note.velocity`, `note.gate`, "
      "`note.time`); a port left out takes its default. A port marked constant only takes a fixed value.\n\n",
      nodes.size());
  for (const PatchNodeDescription& n : nodes) {
    out += fmt::format("## {}\n\n", n.kind);
    out += fmt::format("**{}** ({}). {} Output: {} rate.\n\n", reference_markdown(n.title), n.category,
                       reference_markdown(n.doc), n.output_rate);
    out += "| Port | Unit | Range | Default | Description |\n|---|---|---|---|---|\n";
    for (const PatchPortDescription& p : n.ports) out += port_row(p);
    out += "\n";
  }
  return out;
}

std::string instruments_chapter(const tonvel_bridge::TonvelRegistry& registry,
                                const std::vector<core::StdInstrument>& instruments) {
  std::string out = chapter_start("Standard instruments");
  // "{{" and "}}" are fmt's escapes for literal braces in the example code.
  out += fmt::format(
      "The module `std.instruments` names {} instruments, always loaded, each an engine with one of its presets; no "
      "two give the same sound. Play one by naming it after a track's colon, `instrument lead: Flute {{ … }}`, or "
      "start an instrument of your own from it, `instrument Soft: Flute {{ … }}` ([Instruments, presets and "
      "parameters](../guide/instruments.md)).\n\n",
      instruments.size());
  // The model of the current heading: a new heading and table start each time an instrument's
  // model differs from the one before it, so the list is expected to be grouped by model.
  std::string model;
  for (const core::StdInstrument& instrument : instruments) {
    const EngineDescription* engine = nullptr;
    // A linear search with no break: if several engines share the model, the last one wins. The
    // result is null when none matches.
    for (const EngineDescription& e : registry.engines) {
      if (e.model == instrument.model) engine = &e;
    }
    if (instrument.model != model) {
      model = instrument.model;
      out += fmt::format("## {}\n\n", model);
      if (engine) {
        // Links to the engine's section in instruments.md, using the same anchor helper the manual
        // uses for "##" headings.
        out += fmt::format("On the engine [{}](instruments.md#{}): {}.\n\n", reference_markdown(engine->title),
                           core::markdown::anchor(model), reference_markdown(engine->method));
      }
      out += "| Instrument | Preset | Sound |\n|---|---|---|\n";
    }
    // Stays empty when the engine is unknown, the instrument has no preset, or the engine has no
    // preset of that name.
    std::string sound;
    if (engine && instrument.preset) {
      for (const PresetDescription& p : engine->presets) {
        if (p.name == *instrument.preset) sound = reference_markdown(p.doc);
      }
    }
    out += fmt::format("| `{}` | `{}` | {} |\n", instrument.name, instrument.preset.value_or(""), sound);
    // Compares addresses within the vector. The next element is read only when this one is not the
    // back, and a blank line closes the table at the end of each model's run.
    const bool last = &instrument == &instruments.back() || (&instrument + 1)->model != model;
    if (last) out += "\n";
  }
  return out;
}

}  // namespace reference_writing

// The four chapters, in a fixed order, each with its path relative to the manual folder.
std::vector<ReferenceChapter> reference_chapters(const tonvel_bridge::TonvelRegistry& registry,
                                                 const std::vector<core::StdInstrument>& instruments) {
  using namespace reference_writing;
  return {{"reference/std-instruments.md", instruments_chapter(registry, instruments)},
          {"reference/instruments.md", engines_chapter(registry.engines)},
          {"reference/effects.md", effects_chapter(registry.effects)},
          {"reference/patch-nodes.md", nodes_chapter(registry.patch_nodes)}};
}

}  // namespace tonvel_ui::models::testing

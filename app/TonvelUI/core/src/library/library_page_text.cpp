/*
 * Formats the texts of the library's detail pages: parameter and port ranges, unit labels, note
 * ranges, mix percentages, catalogue counts and the help line for the insert action. Numbers print
 * through page_number's six-significant-digit form. Units map to short labels through unit_text's
 * fixed table, and a unit not in the table gives an empty label. insert_help describes what
 * LibraryInsertion::inserting does for each payload, and returns an empty string for patch nodes
 * and examples, which cannot be inserted.
 */
#include "tonvel_ui/core/library/library_page_text.hpp"

#include <cmath>
#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/library/library_catalogue.hpp"

namespace tonvel_ui::core {

namespace {

// "%g": six significant digits, as the C library prints it.
std::string page_number(double v) { return tonvel_base::general_number_text(v, 6); }

// Min 20, max 20000, default 440 and unit "hertz" give "20 … 20000 Hz  (default 440)".
std::string numeric_range(double min, double max, double default_value, std::string_view unit) {
  // The space before the unit stays when the unit is empty.
  return fmt::format("{} … {} {}  (default {})", page_number(min), page_number(max),
                     LibraryPageText::unit_text(unit), page_number(default_value));
}

}  // namespace

std::string LibraryPageText::unit_text(std::string_view unit) {
  struct UnitRow {
    std::string_view unit;
    std::string_view text;
  };
  // The lookup is a linear search of this table. The first matching row wins, and a unit not
  // listed gives an empty string.
  static constexpr UnitRow kUnits[] = {
      {"hertz", "Hz"},          {"decibel", "dB"},       {"seconds", "s"},       {"semitones", "st"},
      {"degrees", "°"},         {"ratio", "0–1"},        {"count", "count"},     {"hertz_list", "list of Hz"},
      {"scalar_list", "list"},  {"choice", "choice"},
  };
  for (const UnitRow& row : kUnits) {
    if (row.unit == unit) return std::string(row.text);
  }
  return {};
}

std::string LibraryPageText::value_text(const tonvel_bridge::ParamDescription& param) {
  // Choice parameters list their options instead of a range. Choices "sine" and "saw" with default
  // "saw" give "sine | saw  (default saw)". With neither choices nor a default, the text is empty.
  if (param.unit == "choice") {
    std::string out;
    if (param.choices) {
      for (std::size_t i = 0; i < param.choices->size(); ++i) {
        if (i > 0) out += " | ";
        out += (*param.choices)[i];
      }
    }
    if (param.default_choice) out += "  (default " + *param.default_choice + ")";
    return out;
  }
  // List units show only their label, for example "list of Hz", with no range or default.
  if (param.unit.ends_with("_list")) return unit_text(param.unit);
  // The unit is passed through unit_text, so a unit not in the table leaves the label empty.
  return numeric_range(param.min, param.max, param.default_value, param.unit);
}

std::string LibraryPageText::port_range_text(const tonvel_bridge::PatchPortDescription& port) {
  std::string out = numeric_range(port.min, port.max, port.default_value, port.unit);
  // The suffix is appended after the default's closing parenthesis.
  if (port.constant_only) out += " · constant only";
  return out;
}

std::string LibraryPageText::range_text(const tonvel_bridge::EngineDescription& engine, std::string_view separator) {
  // An engine with no range shows the full span kLowestNote to kHighestNote. Otherwise it shows
  // the first and last entries of its range, with the separator between their note names.
  const std::int64_t low = engine.range.empty() ? kLowestNote : engine.range.front();
  const std::int64_t high = engine.range.empty() ? kHighestNote : engine.range.back();
  return tonvel_design::core::format::note_name(static_cast<double>(low)) + std::string(separator) +
         tonvel_design::core::format::note_name(static_cast<double>(high));
}

// 0.25 gives "25 %". 0.125 gives 12.5, which llround rounds away from zero to "13 %".
std::string LibraryPageText::mix_text(double mix) {
  // Registry mixes lie in 0…1, so the rounded percentage always fits.
  return fmt::format("{} %", std::llround(mix * 100));
}

std::string LibraryPageText::counts(const LibraryCatalogue& catalogue) {
  // Preset totals come from the catalogue's own counting methods, and every other figure is the
  // size of a list.
  return fmt::format("{} named instruments · {} engines, {} presets · {} effects, {} presets · {} patch nodes · {} "
                     "examples",
                     catalogue.instruments.size(), catalogue.registry.engines.size(),
                     catalogue.engine_preset_count(), catalogue.registry.effects.size(),
                     catalogue.effect_preset_count(), catalogue.registry.patch_nodes.size(),
                     catalogue.examples.size());
}

std::string LibraryPageText::insert_help(const LibraryItem& item) {
  struct HelpVisitor {
    std::string operator()(const StdInstrument&) const {
      return "Adds a track playing this instrument at the end of the composition";
    }
    std::string operator()(const tonvel_bridge::EngineDescription&) const {
      return "Adds an instrument definition before the composition";
    }
    std::string operator()(const tonvel_bridge::EffectDescription&) const {
      return "Adds this effect to the last track of the composition";
    }
    std::string operator()(const tonvel_bridge::PatchNodeDescription&) const { return {}; }
    std::string operator()(const LibraryExample&) const { return {}; }
    std::string operator()(const LibrarySnippet& snippet) const {
      // Every scope other than "track" gets the composition text, including snippets placed as
      // top-level blocks above the composition.
      return snippet.scope == "track" ? "Adds the snippet at the end of the last track"
                                      : "Adds the snippet to the composition";
    }
  };
  return std::visit(HelpVisitor{}, item.payload);
}

}  // namespace tonvel_ui::core

/*
 * Writes instrument-lab drafts as source text. sanitized_name turns a free draft name into an
 * identifier that cannot be read as a note, and number and literal format values with their unit
 * suffixes. definition writes the instrument block from the draft's values, checked against the
 * engine's parameters. composition adds a probe composition that plays the test notes through that
 * instrument with the peak limit off. Values outside a parameter's range are clamped, and
 * parameters whose name, choice or value is not usable are left out.
 */
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tonvel_base/saturate.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_base::saturating_cast;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The whole name reads as a note: ^[A-G](b|bb)?(-?\d)?$.
bool reads_as_note(std::string_view s) {
  // For example, "C", "Eb", "Bbb4" and "A-1" read as notes; "Cb-" and "H2" do not.
  if (s.empty() || s[0] < 'A' || s[0] > 'G') return false;
  std::size_t i = 1;
  if (i < s.size() && s[i] == 'b') ++i;
  if (i < s.size() && s[i] == 'b') ++i;
  if (i < s.size() && s[i] == '-') ++i;
  if (i < s.size() && is_ascii_digit(s[i])) {
    ++i;
  } else if (i > 0 && s[i - 1] == '-') {
    return false;  // a minus sign without its octave
  }
  return i == s.size();
}

// One part of a dotted parameter name: a letter or "_" first, then letters,
// numbers and "_"; a character counts by its first scalar.
bool is_identifier_part(std::string_view part) {
  if (part.empty()) return false;
  bool first = true;
  for (std::string_view character : characters(part)) {
    const char32_t c = tonvel_base::decode_utf8(character, 0).cp;
    // Digits and other number scalars are allowed only after the first character, so "x2" passes
    // and "2x" fails.
    const bool ok = c == U'_' || is_letter_scalar(c) || (!first && is_number_scalar(c));
    if (!ok) return false;
    first = false;
  }
  return true;
}

bool is_list_unit(std::string_view unit) { return unit == "hertz_list" || unit == "scalar_list"; }

// min(max, max(min, v)), as the definition writes a value.
double clamp_into(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

std::string probe_note_line(const InstrumentSource::TestNote& note) {
  // A start or length that is not finite is written as 0 and 1 ms.
  const std::int64_t start =
      std::isfinite(note.start) ? saturating_cast<std::int64_t>(std::round(note.start * 1000)) : 0;
  const std::int64_t length =
      std::isfinite(note.length)
          ? std::max<std::int64_t>(1, saturating_cast<std::int64_t>(std::round(note.length * 1000)))
          : 1;
  const std::int64_t midi = std::min<std::int64_t>(127, std::max<std::int64_t>(0, note.midi));
  const double velocity = std::fmin(1.0, std::fmax(0.01, note.velocity));
  return "        at " + std::to_string(start) + "/4000 { play " +
         tonvel_design::core::format::note_name(static_cast<double>(midi)) + " duration " + std::to_string(length) +
         "/4000 velocity " + InstrumentSource::number(velocity) + " }\n";
}

}  // namespace

// Slot 0 gets the first draft name and any other slot the second. Only the patch model starts with
// the default graph.
InstrumentDraft fresh_draft(int slot, std::string_view model) {
  InstrumentDraft draft;
  draft.name = std::string(kSlotDraftNames[slot == 0 ? 0 : 1]);
  draft.model = std::string(model);
  if (model == kPatchModel) draft.graph = std::string(InstrumentSource::kDefaultPatchGraph);
  return draft;
}

// Keeps only ASCII letters, digits and '_'. It prefixes "Lab" when the result is empty or starts
// with a digit or '_', then upper-cases the first letter. Examples: "my violin!" becomes
// "Myviolin", "3rd" becomes "Lab3rd", and "e4" becomes "E4" and then "InstE4".
std::string InstrumentSource::sanitized_name(std::string_view name) {
  std::string s;
  for (char c : name)
    if (is_ascii_letter(c) || is_ascii_digit(c) || c == '_') s.push_back(c);
  if (s.empty() || !is_ascii_letter(s[0])) s.insert(0, "Lab");
  if (s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  // After upper-casing, so that "c" is as much a note as "C".
  if (reads_as_note(s)) s.insert(0, "Inst");
  return s;
}

// Splits at each '.' and requires every part to be an identifier part, so a leading, trailing or
// doubled dot fails. For example, "env.attack" passes but "env..attack" does not.
bool InstrumentSource::is_writable(std::string_view name) {
  std::size_t from = 0;
  while (true) {
    const std::size_t dot = name.find('.', from);
    if (!is_identifier_part(name.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from)))
      return false;
    if (dot == std::string_view::npos) return true;
    from = dot + 1;
  }
}

// Whole values under 1e12 in magnitude print as integers. Others get six decimals, then lose
// trailing zeros and a bare point, e.g. 1.0000004 gives "1" and -0.0000001 gives "-0", which
// becomes "0". Non-finite values print as 0.
std::string InstrumentSource::number(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == std::trunc(value) && std::fabs(value) < 1e12) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  std::string text = tonvel_base::fixed_number_text(value, 6);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

// Seconds under 1 in magnitude are written in ms, e.g. 0.25 gives "250ms" and 1.5 gives "1.5s".
// Counts are rounded to a whole number, and any other unit, such as scalar, gets a bare number.
std::string InstrumentSource::literal(double value, std::string_view unit) {
  if (unit == "seconds") {
    if (std::fabs(value) < 1) return number(value * 1000) + "ms";
    return number(value) + "s";
  }
  if (unit == "hertz") return number(value) + "Hz";
  if (unit == "decibel") return number(value) + "dB";
  if (unit == "semitones") return number(value) + "st";
  if (unit == "degrees") return number(value) + "deg";
  if (unit == "count") {
    if (!std::isfinite(value)) return "0";
    return std::to_string(saturating_cast<std::int64_t>(std::round(value)));
  }
  return number(value);
}

// Writes the name, the model, the preset (only if the engine offers it), and one line per writable
// engine parameter in the engine's order. The patch model then gets its graph block. Parameters
// with no draft value are left out, as are choices not offered and empty lists.
std::string InstrumentSource::definition(const InstrumentDraft& draft, const LabEngine& engine) {
  std::string out = "instrument " + sanitized_name(draft.name) + " {\n";
  out += "    model " + engine.model + "\n";
  if (draft.preset) {
    const bool offered = std::any_of(engine.presets.begin(), engine.presets.end(),
                                     [&](const LabPreset& p) { return p.name == *draft.preset; });
    if (offered) out += "    preset " + *draft.preset + "\n";
  }
  for (const LabParam& param : engine.params) {
    if (!is_writable(param.name)) continue;
    if (param.unit == "choice") {
      const auto chosen = draft.choices.find(param.name);
      if (chosen == draft.choices.end() || !param.choices) continue;
      const auto& offered = *param.choices;
      if (std::find(offered.begin(), offered.end(), chosen->second) == offered.end()) continue;
      out += "    " + param.name + " " + chosen->second + "\n";
    } else if (is_list_unit(param.unit)) {
      const auto list = draft.lists.find(param.name);
      if (list == draft.lists.end() || list->second.empty()) continue;
      const std::string_view item_unit = param.unit == "hertz_list" ? "hertz" : "scalar";
      out += "    " + param.name + " [";
      bool first = true;
      for (double v : list->second) {
        if (!first) out += ", ";
        first = false;
        // A list item is clamped only when the parameter has a proper range (min < max); otherwise
        // it is written as given.
        out += literal(param.min < param.max ? clamp_into(v, param.min, param.max) : v, item_unit);
      }
      out += "]\n";
    } else {
      const auto value = draft.values.find(param.name);
      if (value == draft.values.end()) continue;
      // Scalar values are clamped in every case; with min 0 and max 1, a draft value of 1.7 is
      // written as 1.
      out += "    " + param.name + " " + literal(clamp_into(value->second, param.min, param.max), param.unit) + "\n";
    }
  }
  if (engine.model == kPatchModel) {
    out += "    graph {\n";
    const std::string_view graph = graph_text(draft);
    std::size_t from = 0;
    // Using <= also handles the text after the last line feed. Each line is trimmed and
    // re-indented, and blank lines are dropped.
    while (from <= graph.size()) {
      std::size_t end = graph.find('\n', from);
      if (end == std::string_view::npos) end = graph.size();
      const std::string_view line = trim_whitespace(graph.substr(from, end - from));
      if (!line.empty()) {
        out += "        ";
        out += line;
        out += "\n";
      }
      from = end + 1;
    }
    out += "    }\n";
  }
  out += "}\n";
  return out;
}

// Test notes are stably sorted by start, so notes with equal starts keep their given order. The
// probe runs at 60 bpm in 4/4.
std::string InstrumentSource::composition(const InstrumentDraft& draft, const LabEngine& engine,
                                          std::span<const TestNote> notes) {
  std::vector<TestNote> sorted(notes.begin(), notes.end());
  // A start that is not finite is written as 0, and sorts there.
  const auto start_key = [](const TestNote& n) { return std::isfinite(n.start) ? n.start : 0.0; };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const TestNote& a, const TestNote& b) { return start_key(a) < start_key(b); });
  std::string out = definition(draft, engine);
  out += "\n";
  out += "composition \"" + std::string(kProbeTitle) + "\" {\n";
  out += "    tempo 60bpm\n";
  out += "    signature 4/4\n";
  out += "\n";
  out += "    instrument " + std::string(kProbeTrack) + ": " + sanitized_name(draft.name) + " {\n";
  for (const TestNote& note : sorted) out += probe_note_line(note);
  out += "    }\n";
  out += "\n";
  out += "    master {\n";
  out += "        peak_limit off\n";
  out += "    }\n";
  out += "}\n";
  return out;
}

}  // namespace tonvel_ui::core

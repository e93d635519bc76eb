/*
 * Builds the code the library offers for each kind of LibraryItem and splices it into a user's
 * program text. code visits the payload with a code_of overload and returns standalone text.
 * inserting visits it with a placed overload, which returns the whole edited source, or nullopt
 * when the item has no place there. Patch nodes and examples always get nullopt, and so do items
 * that need a composition or track the source lacks. Placement finds brace spans with
 * composition_body and last_track_body, and splices with indent and insert. Named instruments also
 * get their import added through ensure_import.
 */
#include "tonvel_ui/core/library/library_insertion.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "library_text.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/text_case.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::EffectDescription;
using tonvel_bridge::EngineDescription;
using tonvel_bridge::PatchNodeDescription;

// The engine of model "patch" is offered as this complete patch instrument;
// its filter opens with the envelope, unlike the lab's default graph.
constexpr std::string_view kPatchTemplate =
    "instrument MyPatch {\n"
    "    model patch\n"
    "    graph {\n"
    "        node osc = saw(freq: note.freq)\n"
    "        node amp = adsr(attack: 5ms, decay: 200ms, sustain: 0.6, release: 300ms)\n"
    "        node tone = lowpass(in: osc, cutoff: 1200Hz + amp * 2400, q: 1.2)\n"
    "        out tone * amp\n"
    "    }\n"
    "}";

// The body of the track a named instrument is inserted as.
constexpr std::string_view kTrackBody = " {\n    play C4 duration 1/4\n}";

// A node's call shows at most this many of its ports.
constexpr std::size_t kNodeCallPorts = 2;

// printf's "%g": six significant digits, exponent form when needed.
std::string g_format_text(double value) { return tonvel_base::general_number_text(value, 6); }

// Whole numbers below a billion as integers, anything else as "%g".
std::string literal_number_text(double value) {
  // 440.0 prints as "440", 0.25 as "0.25", and 2e9 as "2e+09". The 1e9 bound keeps the long long
  // conversion in range.
  if (std::trunc(value) == value && std::fabs(value) < 1e9) {
    return std::to_string(static_cast<long long>(value));
  }
  return g_format_text(value);
}

std::string join_lines(const std::vector<std::string_view>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(lines[i]);
  }
  return out;
}

bool only_blanks(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The search starts at position - 1, so a newline standing at position counts as the end of its
// own line. In "ab\ncd", position 3 gives 3 and position 2 gives 0.
std::size_t line_start_of(std::string_view source, std::size_t position) {
  if (position == 0) return 0;
  const std::size_t feed = source.rfind('\n', position - 1);
  return feed == std::string_view::npos ? 0 : feed + 1;
}

// The second word of a text split at spaces, empty words dropped.
std::optional<std::string_view> second_word(std::string_view text) {
  // For "instrument MyPatch {" this finds "instrument". The next step skips the spaces after it
  // and lands on "MyPatch".
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // When the text has one word only, find returns npos, find_first_not_of from npos returns npos,
  // and the result is nullopt.
  const std::size_t start = text.find_first_not_of(' ', text.find(' ', first));
  if (start == std::string_view::npos) return std::nullopt;
  // A last word with no space after it runs to the end of the text, because substr clamps the
  // length it is given.
  return text.substr(start, text.find(' ', start) - start);
}

// "plucked_string" → "PluckedString".
std::string display_name(std::string_view model) {
  std::string out;
  for (std::string_view piece : split_at(model, '_')) {
    // Empty pieces, from doubled, leading or trailing underscores, are skipped before front() is
    // called.
    if (piece.empty()) continue;
    const std::string_view first = characters(piece).front();
    out += upper_case(first);
    out += lower_case(piece.substr(first.size()));
  }
  return out;
}

std::string track_for(const StdInstrument& instrument, std::string_view source) {
  // The track takes a name from unique_track_name and the instrument's name as its type, then gets
  // the one-note body kTrackBody.
  return "instrument " + LibraryInsertion::unique_track_name(instrument.name, source) + ": " + instrument.name +
         std::string(kTrackBody);
}

// With an empty source no name is taken yet, so the preview always shows the base name.
std::string code_of(const StdInstrument& instrument) { return track_for(instrument, {}); }

std::string code_of(const EngineDescription& engine) {
  if (engine.model == "patch") return std::string(kPatchTemplate);
  // Model "plucked_string" with a first preset "soft" gives "instrument MyPluckedString {\n
  // model plucked_string\n    preset soft\n}".
  std::string out = "instrument My" + display_name(engine.model) + " {\n    model " + engine.model;
  if (!engine.presets.empty()) out += "\n    preset " + engine.presets.front().name;
  return out + "\n}";
}

std::string code_of(const EffectDescription& effect) {
  return "effects { " + LibraryInsertion::effect_call(effect) + " }";
}

std::string code_of(const PatchNodeDescription& node) {
  std::string arguments;
  std::size_t shown = 0;
  // Constant-only ports are skipped. Of the rest, the first kNodeCallPorts are shown, each with
  // its default through format. A kind "saw" with a single hertz port freq defaulting to 220 gives
  // "node n = saw(freq: 220Hz)".
  for (const auto& port : node.ports) {
    if (port.constant_only) continue;
    // This is checked before the counter is raised, so the loop stops at the third eligible port.
    if (shown == kNodeCallPorts) break;
    if (shown++ > 0) arguments += ", ";
    arguments += port.name + ": " + LibraryInsertion::format(port.default_value, port.unit);
  }
  return "node n = " + node.kind + "(" + arguments + ")";
}

std::string code_of(const LibraryExample& example) { return example.source; }
std::string code_of(const LibrarySnippet& snippet) { return snippet.code; }

// `text` followed by a blank line, at the start of the line holding the
// composition's opening brace: a top-level block just above it.
std::string above_composition(std::string_view text, const BraceSpan& body, std::string_view source) {
  const std::size_t at = line_start_of(source, body.open);
  // Splitting at the line's start keeps the whole "composition … {" line intact and pushes it
  // below the new block.
  return std::string(source.substr(0, at)) + std::string(text) + "\n\n" + std::string(source.substr(at));
}

// Code for a track's body, placed at the end of the last track.
std::optional<std::string> into_last_track(std::string_view code, std::string_view source) {
  const auto track = LibraryInsertion::last_track_body(source);
  if (!track) return std::nullopt;
  // The code is indented to track depth and placed just before the last track's closing brace,
  // through insert's rules.
  return LibraryInsertion::insert(LibraryInsertion::indent(code, LibraryInsertion::kTrackIndent), track->close,
                                  source);
}

// Code for the composition's body, after a blank line at its end.
std::optional<std::string> into_composition(std::string_view code, std::string_view source) {
  const auto body = LibraryInsertion::composition_body(source);
  if (!body) return std::nullopt;
  // The leading newline makes the blank line that separates the new code from the body above it.
  return LibraryInsertion::insert("\n" + LibraryInsertion::indent(code, LibraryInsertion::kCompositionIndent),
                                  body->close, source);
}

std::optional<std::string> placed(const StdInstrument& instrument, std::string_view source) {
  // The name is chosen against the source as it is before insertion, so it avoids every existing
  // track. The import is added afterwards, to the edited text.
  auto result = into_composition(track_for(instrument, source), source);
  if (!result) return std::nullopt;
  return LibraryInsertion::ensure_import("std.instruments", *result);
}

std::optional<std::string> placed(const EngineDescription& engine, std::string_view source) {
  const std::string definition = code_of(engine);
  // The definition's name: "MyPatch", "MyPiano", …
  const auto name = second_word(definition);
  if (!name) return std::nullopt;
  // Only the exact text "instrument <name> " counts as an existing definition. When it is found,
  // nothing is inserted.
  if (source.find("instrument " + std::string(*name) + " ") != std::string_view::npos) return std::nullopt;
  if (const auto body = LibraryInsertion::composition_body(source)) {
    return above_composition(definition, *body, source);
  }
  // Without a composition, the definition goes at the end, after a newline if one is missing and
  // then a blank line.
  std::string out(source);
  if (!out.ends_with('\n')) out.push_back('\n');
  return out + "\n" + definition + "\n";
}

std::optional<std::string> placed(const EffectDescription& effect, std::string_view source) {
  return into_last_track(code_of(effect), source);
}

std::optional<std::string> placed(const PatchNodeDescription&, std::string_view) { return std::nullopt; }
std::optional<std::string> placed(const LibraryExample&, std::string_view) { return std::nullopt; }

std::optional<std::string> placed(const LibrarySnippet& snippet, std::string_view source) {
  // Scope "track" goes into the last track and "composition" into the composition body. Any other
  // scope becomes a top-level block above the composition, or is appended when there is none.
  if (snippet.scope == "track") return into_last_track(snippet.code, source);
  if (snippet.scope == "composition") return into_composition(snippet.code, source);
  if (const auto body = LibraryInsertion::composition_body(source)) {
    return above_composition(snippet.code, *body, source);
  }
  return std::string(source) + "\n" + snippet.code + "\n";
}

}  // namespace

std::string LibraryInsertion::code(const LibraryItem& item) {
  // Every payload type has a code_of overload, so this always yields text, even for items
  // inserting rejects.
  return std::visit([](const auto& payload) { return code_of(payload); }, item.payload);
}

std::optional<std::string> LibraryInsertion::inserting(const LibraryItem& item, std::string_view source) {
  return std::visit([&](const auto& payload) { return placed(payload, source); }, item.payload);
}

std::string LibraryInsertion::effect_call(const EffectDescription& effect) {
  // An effect with presets is called with its first preset, for example "reverb hall". One without
  // presets is its bare kind.
  if (effect.presets.empty()) return effect.kind;
  return effect.kind + " " + effect.presets.front().name;
}

std::string LibraryInsertion::format(double value, std::string_view unit) {
  if (unit == "hertz") return literal_number_text(value) + "Hz";
  if (unit == "decibel") return literal_number_text(value) + "dB";
  // Values under one second are written in milliseconds: 0.005 gives "5ms" and 0.25 gives "250ms",
  // while 1.5 gives "1.5s".
  if (unit == "seconds") return value < 1 ? g_format_text(value * 1000) + "ms" : literal_number_text(value) + "s";
  if (unit == "semitones") return literal_number_text(value) + "st";
  return literal_number_text(value);
}

// Lines keep their breaks and each non-empty line gets `spaces` spaces. With 2, "a\n\nb" becomes "
// a\n\n  b", and the empty line gets no trailing blanks.
std::string LibraryInsertion::indent(std::string_view text, std::size_t spaces) {
  const std::string pad(spaces, ' ');
  std::string out;
  bool first = true;
  for (std::string_view line : split_at(text, '\n')) {
    if (!first) out.push_back('\n');
    first = false;
    if (!line.empty()) out.append(pad).append(line);
  }
  return out;
}

std::string LibraryInsertion::insert(std::string_view text, std::size_t position, std::string_view source) {
  // A position past the end is clamped, so text can be inserted after the last character.
  position = std::min(position, source.size());
  const std::size_t line_start = line_start_of(source, position);
  std::string out(source.substr(0, line_start));
  // When only spaces or tabs precede the position on its line, as before an indented closing
  // brace, the text goes on its own line above that line, and the brace keeps its indentation.
  if (only_blanks(source.substr(line_start, position - line_start))) {
    out.append(text).push_back('\n');
    out.append(source.substr(line_start));
  } else {
    // Otherwise the line is split at the position: "x }" with the position at "}" becomes "x
    // \n<text>\n}".
    out.append(source.substr(line_start, position - line_start));
    out.append("\n").append(text).append("\n");
    out.append(source.substr(position));
  }
  return out;
}

std::string LibraryInsertion::ensure_import(std::string_view module, std::string_view source) {
  const std::string line = "import " + std::string(module);
  // Any occurrence of the import text counts as present, wherever it stands in the source.
  if (source.find(line) != std::string_view::npos) return std::string(source);
  std::vector<std::string_view> lines = split_at(source, '\n');
  std::optional<std::size_t> at;
  // The new import goes after the last line that starts with "import ", ignoring indentation.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trim_whitespace(lines[i]).starts_with("import ")) at = i + 1;
  }
  // This runs only when there is no import line. It stops at the first line that is not blank, not
  // a comment and not a "tonvel " line, and puts the import before it. When there is no such line,
  // the import is appended.
  for (std::size_t i = 0; !at && i < lines.size(); ++i) {
    const std::string_view text = trim_whitespace(lines[i]);
    if (!text.empty() && !text.starts_with("//") && !text.starts_with("tonvel ")) at = i;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at.value_or(lines.size())), line);
  return join_lines(lines);
}

std::string LibraryInsertion::unique_track_name(std::string_view instrument, std::string_view source) {
  // When source_stem yields nothing, the base name is "track".
  const std::string base = source_stem(instrument).value_or("track");
  // The candidates are the base, then the base and 2, 3, …; a track
  // "instrument " + candidate + ":" (or " :") takes one. The taken numbers
  // are read in one pass: the digits after each "instrument " + base, ended
  // by the colon. One more than there are tracks is always free.
  const std::string track = "instrument " + base;
  std::vector<std::size_t> numbers;
  // Each search starts one character past the last hit, so every occurrence is seen, not just the
  // first.
  for (std::size_t at = source.find(track); at != std::string_view::npos; at = source.find(track, at + 1)) {
    const std::size_t from = at + track.size();
    std::size_t end = from;
    while (end < source.size() && source[end] >= '0' && source[end] <= '9') ++end;
    const std::string_view rest = source.substr(end);
    // "instrument piano2 :" counts, while "instrument pianola:" does not: its digits end at "l",
    // and the rest does not start with a colon.
    if (!rest.starts_with(':') && !rest.starts_with(" :")) continue;
    std::size_t n = 1;
    if (end > from) {
      // Candidates have no leading zero and never the number 1.
      const std::string_view digits = source.substr(from, end - from);
      const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      // A leading zero, a 1 or a number too large for size_t occupies no candidate. The match is
      // skipped.
      if (digits.front() == '0' || error != std::errc() || n < 2) continue;
    }
    numbers.push_back(n);
  }
  // With k numbers recorded, at most k of the candidates 1 to k + 1 are taken, so the search below
  // stops at an index no larger than k + 1. The vector's size of k + 2 keeps that index in bounds.
  std::vector<bool> taken(numbers.size() + 2);
  for (std::size_t n : numbers) {
    // Numbers past the last candidate cannot block any of them, so they are ignored.
    if (n < taken.size()) taken[n] = true;
  }
  std::size_t n = 1;
  while (taken[n]) ++n;
  // With tracks "piano:" and "piano2:" the numbers are {1, 2} and n stops at 3, giving "piano3".
  // When nothing is taken, the bare base name is returned.
  return n == 1 ? base : base + std::to_string(n);
}

}  // namespace tonvel_ui::core

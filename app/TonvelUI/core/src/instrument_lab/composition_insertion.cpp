/*
 * Adds an instrument definition to a composition's source text. insert_definition refuses when
 * names_instrument already finds the name. Otherwise it puts the definition on its own lines
 * before the first composition line, or appends it after a blank line when there is none.
 */
#include "tonvel_ui/core/instrument_lab/composition_insertion.hpp"

#include <optional>

#include "source_scan.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"

namespace tonvel_ui::core {

namespace {

// The offset of the first line that starts with "composition" followed by
// white space (a line feed counts).
std::optional<std::size_t> first_composition_line(std::string_view text) {
  constexpr std::string_view kWord = "composition";
  // Stepping by at + 1 visits every occurrence; those inside longer words are rejected by the
  // checks below.
  for (std::size_t at = text.find(kWord); at != std::string_view::npos; at = text.find(kWord, at + 1)) {
    if (!source_scan::at_line_start(text, at)) continue;
    const std::size_t after = at + kWord.size();
    // At least one white-space character must follow the word, so "compositions", or the word at
    // the very end of the text, does not count.
    if (after < text.size() && source_scan::skip_spaces(text, after) > after) return at;
  }
  return std::nullopt;
}

}  // namespace

bool names_instrument(std::string_view text, std::string_view name) {
  constexpr std::string_view kWord = "instrument";
  if (name.empty()) return false;
  for (std::size_t at = text.find(kWord); at != std::string_view::npos; at = text.find(kWord, at + 1)) {
    const std::size_t name_start = source_scan::skip_spaces(text, at + kWord.size());
    // Needs white space, then the name, then optional spaces and ':' or '{'. So "instrument
    // Violin2 {" does not match Violin, while a track label such as "instrument Violin: X" does.
    if (name_start == at + kWord.size() || text.substr(name_start, name.size()) != name) continue;
    const std::size_t after = source_scan::skip_spaces(text, name_start + name.size());
    if (after < text.size() && (text[after] == ':' || text[after] == '{')) return true;
  }
  return false;
}

std::expected<std::string, std::string> insert_definition(std::string_view main_text, std::string_view name,
                                                          std::string_view definition) {
  if (names_instrument(main_text, name)) return std::unexpected(lab_text::already_defined(name));
  std::string block(definition);
  block += "\n";
  std::string text(main_text);
  if (const auto at = first_composition_line(main_text)) {
    text.insert(*at, block);
  } else {
    // Keeps one blank line between the old text and the block: one line feed if the text already
    // ends with one, two otherwise.
    text += main_text.ends_with("\n") ? "\n" : "\n\n";
    text += block;
  }
  return text;
}

}  // namespace tonvel_ui::core

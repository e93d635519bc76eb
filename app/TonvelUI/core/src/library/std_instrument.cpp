/*
 * Reads the standard library's instrument source line by line and extracts each instrument's name,
 * model, optional preset and the group named by the last plain comment before it. parse keeps one
 * pending instrument at a time. An "instrument" line opens it, later lines may fill in model and
 * preset, and the first line containing "}" closes it. Only instruments that received a model are
 * returned.
 */
#include "tonvel_ui/core/library/std_instrument.hpp"

#include <algorithm>
#include <array>

#include "library_text.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"

namespace tonvel_ui::core {
namespace {

// Comment lines of the source's file header, which name no group.
constexpr std::array<std::string_view, 5> kHeaderPrefixes = {"ZUPH", "File:", "Description:", "Author:",
                                                             "Contact:"};

// Words of a line: split at space, "{", ":" and ";" (a tab does not split,
// so "model\tpiano" stays one word).
std::vector<std::string_view> instrument_line_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ' || line[i] == '{' || line[i] == ':' || line[i] == ';') {
      if (i > start) words.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

// The word after the first occurrence of `key`, when there is one.
std::optional<std::string_view> word_after(const std::vector<std::string_view>& words, std::string_view key) {
  const auto at = std::find(words.begin(), words.end(), key);
  if (at == words.end() || at + 1 == words.end()) return std::nullopt;
  return *(at + 1);
}

}  // namespace

// Example: the lines "// Keys", "instrument Piano {", "model piano preset bright" and "}" give one
// entry with name Piano, model piano, preset bright and group Keys.
std::vector<StdInstrument> StdInstrument::parse(std::string_view source) {
  std::vector<StdInstrument> result;
  std::string group;
  std::optional<StdInstrument> pending;
  for (std::string_view raw : split_at(source, '\n')) {
    const std::string_view line = trim_whitespace(raw);

    if (line.starts_with("//")) {
      // Comments inside an open instrument body are skipped, so they never change the group.
      if (pending) continue;
      const std::string_view text = trim_whitespace(line.substr(2));
      const bool header = std::any_of(kHeaderPrefixes.begin(), kHeaderPrefixes.end(),
                                      [&](std::string_view prefix) { return text.starts_with(prefix); });
      // Empty comments and header lines (those starting with a kHeaderPrefixes entry) keep the
      // previous group.
      if (!text.empty() && !header) group = text;
      continue;
    }

    const std::vector<std::string_view> words = instrument_line_words(line);
    // The opening line is also checked for model, preset and "}" below. So "instrument A { model x
    // }" is complete in one line.
    if (!pending && words.size() >= 2 && words[0] == "instrument") {
      pending = StdInstrument{std::string(words[1]), {}, std::nullopt, group};
    }
    if (!pending) continue;
    if (auto model = word_after(words, "model")) pending->model = *model;
    if (auto preset = word_after(words, "preset")) pending->preset = std::string(*preset);
    // A body without a model is dropped here, but the group it was opened under stays current for
    // the next instrument.
    if (line.find('}') != std::string_view::npos) {
      if (!pending->model.empty()) result.push_back(std::move(*pending));
      pending.reset();
    }
  }
  return result;
}

std::size_t hash_value(const StdInstrument& instrument) {
  return tonvel_bridge::hash_members(instrument.name, instrument.model, instrument.preset, instrument.group);
}

}  // namespace tonvel_ui::core

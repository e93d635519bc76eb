/*
 * Answers editor questions about one open document by passing its name, its text and the module
 * source to the language services. Locations in other modules are renamed to the names diagnostics
 * use for them, and completions also give the byte range the chosen item replaces.
 */
#include "tonvel_driver/query.hpp"

#include <algorithm>
#include <utility>

namespace tonvel_driver {
namespace {

// Note names (C#4) count as part of the word being completed.
bool word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#';
}

}  // namespace

tonvel_compiler::Location EditorQuery::displayed(tonvel_compiler::Location location) const {
  // The service's path is turned into the display name used for the document's other reports, such
  // as diagnostics.
  location.path = modules_.display_name(location.path, name_);
  return location;
}

Completions EditorQuery::completions(std::uint32_t offset) const {
  Completions answer;
  answer.items = services_.completions(name_, source_, offset, modules_);
  // The range ends at the offset, clamped to the text length, and runs back over word bytes: in
  // "play C#" at offset 7 it covers 5 to 7, the note name.
  answer.replace_end = std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(source_.size()));
  answer.replace_start = answer.replace_end;
  while (answer.replace_start > 0 && word_byte(source_[answer.replace_start - 1])) --answer.replace_start;
  return answer;
}

std::optional<services::Hover> EditorQuery::hover(std::uint32_t offset) const {
  return services_.hover(name_, source_, offset, modules_);
}

std::optional<tonvel_compiler::Location> EditorQuery::definition(std::uint32_t offset) const {
  std::optional<tonvel_compiler::Location> found = services_.definition(name_, source_, offset, modules_);
  if (!found) return std::nullopt;
  return displayed(std::move(*found));
}

std::vector<tonvel_compiler::Location> EditorQuery::references(std::uint32_t offset) const {
  std::vector<tonvel_compiler::Location> found = services_.references(name_, source_, offset, modules_);
  // Each reference location is renamed in place, the same way definition renames its single
  // result.
  for (tonvel_compiler::Location& location : found) location = displayed(std::move(location));
  return found;
}

std::vector<services::DocumentSymbol> EditorQuery::symbols() const {
  return services_.document_symbols(name_, source_, modules_);
}

std::optional<services::SignatureHelp> EditorQuery::signature(std::uint32_t offset) const {
  return services_.signature_help(name_, source_, offset, modules_);
}

}  // namespace tonvel_driver

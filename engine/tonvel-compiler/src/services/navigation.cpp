// Go to definition and find references, answered from the symbol index.

#include <algorithm>

#include "tonvel_compiler/services/services.hpp"

namespace tonvel_compiler::services {

using tonvel_ir::diag::Span;

// Answers with the location of the defined name itself, for the definition found under the cursor
// in the entry file, or nothing when none is found.
std::optional<Location> Services::definition(std::string_view path, std::string_view text,
                                             std::uint32_t offset,
                                             tonvel_semantics::modules::SourceLoader& loader) const {
  const std::shared_ptr<const Indexed> held = index(path, text, loader);
  const Indexed& indexed = *held;
  const auto def = indexed.index.definition_at(0, offset);
  if (!def) return std::nullopt;
  return location_of(source_map_of(indexed.modules), indexed.index.defs[*def].name_span);
}

std::vector<Location> Services::references(std::string_view path, std::string_view text,
                                           std::uint32_t offset,
                                           tonvel_semantics::modules::SourceLoader& loader) const {
  const std::shared_ptr<const Indexed> held = index(path, text, loader);
  const Indexed& indexed = *held;
  const auto def = indexed.index.definition_at(0, offset);
  if (!def) return {};
  const Span name = indexed.index.defs[*def].name_span;

  // The definition's own span is put in with the uses, so it appears exactly once after duplicates
  // are removed.
  std::vector<Span> spans{name};
  const std::vector<Span> uses = indexed.index.references_to(*def);
  spans.insert(spans.end(), uses.begin(), uses.end());
  // Sorting by file, then start offset, brings equal spans next to each other, which std::unique
  // needs in order to drop the repeats.
  if (spans.size() >= 2) {
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
      return a.file != b.file ? a.file < b.file : a.start < b.start;
    });
    spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  }

  const SourceMap sources = source_map_of(indexed.modules);
  std::vector<Location> out;
  out.reserve(spans.size());
  for (const Span& s : spans) out.push_back(location_of(sources, s));
  // The definition leads; the uses keep their order behind it.
  const auto first = std::find_if(out.begin(), out.end(), [&](const Location& l) {
    return l.file_id == name.file && l.start == name.start;
  });
  // Moves only the definition to the front and keeps the rest in sorted order. For example, [use1,
  // def, use2] becomes [def, use1, use2].
  if (first != out.end()) std::rotate(out.begin(), first, first + 1);
  return out;
}

}  // namespace tonvel_compiler::services

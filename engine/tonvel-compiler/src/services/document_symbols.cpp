// The outline of the edited file.

#include <algorithm>

#include "tonvel_compiler/services/document_symbol.hpp"
#include "tonvel_compiler/services/services.hpp"

namespace tonvel_compiler::services {

using tonvel_semantics::resolve::DefKind;

// Returns the children of `parent`, or the file-level items when it is nullopt. Each kept
// definition recurses with its own index to collect the definitions it owns.
std::vector<DocumentSymbol> build_document_symbols(
    const tonvel_semantics::resolve::SymbolIndex& index, const SourceMap& sources,
    std::optional<std::uint32_t> parent) {
  std::vector<DocumentSymbol> out;
  for (std::uint32_t i = 0; i < index.defs.size(); ++i) {
    const auto& def = index.defs[i];
    // Only names in the edited file count. `parent == i` keeps a definition that owns itself from
    // recursing without end.
    if (def.name_span.file != 0 || def.owner != parent || parent == i) continue;
    // Variables, parameters and nodes are never listed in the outline.
    if (def.kind == DefKind::Variable || def.kind == DefKind::Parameter || def.kind == DefKind::Node) {
      continue;
    }
    // At file level only the file's own items, not names local to a body.
    if (!parent && def.scope) continue;
    out.push_back(DocumentSymbol{def.name, def.detail, def.kind, location_of(sources, def.span),
                                 location_of(sources, def.name_span),
                                 build_document_symbols(index, sources, i)});
  }
  // Ordered by start position. The stable sort keeps index order for ties.
  std::stable_sort(out.begin(), out.end(), [](const DocumentSymbol& a, const DocumentSymbol& b) {
    return a.range.start < b.range.start;
  });
  return out;
}

std::vector<DocumentSymbol> Services::document_symbols(
    std::string_view path, std::string_view text,
    tonvel_semantics::modules::SourceLoader& loader) const {
  const std::shared_ptr<const Indexed> held = index(path, text, loader);
  const Indexed& indexed = *held;
  // The outline starts from the file level, and locations are resolved through the indexed
  // modules' source map.
  return build_document_symbols(indexed.index, source_map_of(indexed.modules), std::nullopt);
}

}  // namespace tonvel_compiler::services

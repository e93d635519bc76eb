#pragma once
// The outline of the edited file: its definitions, nested by owner.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_compiler/compile_output.hpp"
#include "tonvel_compiler/services/location.hpp"
#include "tonvel_semantics/resolve/symbol_index.hpp"

namespace tonvel_compiler::services {

struct DocumentSymbol {
  std::string name;
  std::string detail;
  tonvel_semantics::resolve::DefKind kind = tonvel_semantics::resolve::DefKind::Constant;
  Location range;      // the whole definition
  Location selection;  // its name
  std::vector<DocumentSymbol> children;

  bool operator==(const DocumentSymbol&) const = default;
};

// The entries whose owner is `parent` (the file level when absent), each
// with its own children, in source order. Only definitions of the entry file
// (file 0) appear; variables, parameters and graph nodes never do.
std::vector<DocumentSymbol> build_document_symbols(
    const tonvel_semantics::resolve::SymbolIndex& index, const SourceMap& sources,
    std::optional<std::uint32_t> parent);

}  // namespace tonvel_compiler::services

#include "tonvel_semantics/resolve/symbol_index.hpp"

#include <array>

namespace tonvel_semantics::resolve {

namespace {

constexpr std::array<std::string_view, 10> kJsonNames = {
    "constant", "variable", "function", "pattern", "instrument",
    "parameter", "track", "bus", "node", "composition"};
constexpr std::array<std::string_view, 10> kDebugNames = {
    "Constant", "Variable", "Function", "Pattern", "Instrument",
    "Parameter", "Track", "Bus", "Node", "Composition"};

bool holds(const Span& span, uint32_t file, uint32_t offset) {
  return span.file == file && span.start <= offset && offset <= span.end;
}

}  // namespace

std::string_view def_kind_json(DefKind kind) { return kJsonNames.at(static_cast<size_t>(kind)); }

std::string_view def_kind_debug(DefKind kind) { return kDebugNames.at(static_cast<size_t>(kind)); }

std::optional<uint32_t> SymbolIndex::definition_at(uint32_t file, uint32_t offset) const {
  for (const Reference& r : refs) {
    if (holds(r.span, file, offset)) return r.def;
  }
  for (size_t i = 0; i < defs.size(); ++i) {
    if (holds(defs[i].name_span, file, offset)) return static_cast<uint32_t>(i);
  }
  return std::nullopt;
}

std::vector<Span> SymbolIndex::references_to(uint32_t def) const {
  std::vector<Span> out;
  for (const Reference& r : refs) {
    if (r.def == def) out.push_back(r.span);
  }
  return out;
}

}  // namespace tonvel_semantics::resolve

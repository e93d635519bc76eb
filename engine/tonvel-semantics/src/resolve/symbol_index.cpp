/*
 * Maps each definition kind to its JSON and debug names through one table indexed by the enum's
 * value, and answers position queries over a SymbolIndex's refs and defs. definition_at tries
 * reference spans before definition name spans, so a position inside a use resolves to the
 * definition it names, while references_to gathers the span of every reference whose def matches.
 */
#include "tonvel_semantics/resolve/symbol_index.hpp"

#include <array>

namespace tonvel_semantics::resolve {

namespace {

// One row per kind, in the enum's order: its name in JSON documents and in
// debug output. A new kind is one enumerator and one row.
struct DefKindRow {
  DefKind kind;
  std::string_view json;
  std::string_view debug;
};

constexpr std::array<DefKindRow, 10> kDefKinds{{
    {DefKind::Constant, "constant", "Constant"},
    {DefKind::Variable, "variable", "Variable"},
    {DefKind::Function, "function", "Function"},
    {DefKind::Pattern, "pattern", "Pattern"},
    {DefKind::Instrument, "instrument", "Instrument"},
    {DefKind::Parameter, "parameter", "Parameter"},
    {DefKind::Track, "track", "Track"},
    {DefKind::Bus, "bus", "Bus"},
    {DefKind::Node, "node", "Node"},
    {DefKind::Composition, "composition", "Composition"},
}};

// Compilation fails if any row's kind differs from its position, or if the table has more or fewer
// rows than Composition's value plus one.
static_assert([] {
  for (size_t i = 0; i < kDefKinds.size(); ++i) {
    if (static_cast<size_t>(kDefKinds[i].kind) != i) return false;
  }
  return static_cast<size_t>(DefKind::Composition) + 1 == kDefKinds.size();
}());

bool holds(const Span& span, uint32_t file, uint32_t offset) {
  // Both bounds are inclusive: with start 4 and end 7, offsets 4 through 7 match and 8 does not.
  return span.file == file && span.start <= offset && offset <= span.end;
}

}  // namespace

// at() throws std::out_of_range for a kind outside the table rather than reading past it.
std::string_view def_kind_json(DefKind kind) { return kDefKinds.at(static_cast<size_t>(kind)).json; }

std::string_view def_kind_debug(DefKind kind) { return kDefKinds.at(static_cast<size_t>(kind)).debug; }

std::optional<uint32_t> SymbolIndex::definition_at(uint32_t file, uint32_t offset) const {
  for (const Reference& r : refs) {
    if (holds(r.span, file, offset)) return r.def;
  }
  // A definition's id is its position in defs, the same number a Reference's def holds and
  // references_to expects.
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

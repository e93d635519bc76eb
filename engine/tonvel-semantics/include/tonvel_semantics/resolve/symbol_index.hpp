#pragma once
// The symbol index of one module set: every definition of a name (top-level
// items, parameters, locals, loop variables, graph nodes, tracks, buses and
// compositions) with the text shown when hovering it, and every use of a
// name linked to the definition it means. The editor services answer
// go-to-definition, find-references and hover from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/span.hpp"

namespace tonvel_semantics::resolve {

using tonvel_ir::diag::Span;

// The kind of a definition; the numbers are part of the symbol documents.
enum class DefKind : uint8_t {
  Constant = 0,
  Variable = 1,
  Function = 2,
  Pattern = 3,
  Instrument = 4,
  Parameter = 5,
  Track = 6,
  Bus = 7,
  Node = 8,
  Composition = 9,
};

// "constant", "variable", ... as written in JSON documents.
std::string_view def_kind_json(DefKind kind);
// "Constant", "Variable", ... for debug output.
std::string_view def_kind_debug(DefKind kind);

struct Def {
  // The definition this one was made inside (function, pattern, instrument,
  // composition or track); absent for top-level items and compositions.
  std::optional<uint32_t> owner;
  std::string name;
  std::string detail;  // the hover text
  // Where the name is visible; absent for top-level items and compositions.
  std::optional<Span> scope;
  Span name_span;  // for a composition, its title string
  Span span;       // the whole defining item or statement
  DefKind kind = DefKind::Constant;
};

// One use of a name.
struct Reference {
  uint32_t def = 0;  // index into SymbolIndex::defs
  Span span;
};

struct SymbolIndex {
  std::vector<Def> defs;
  std::vector<Reference> refs;

  // The definition named at a byte offset of a file: a use there first, else
  // a definition's own name. Both ends of a span count, so a cursor just
  // after a name still finds it.
  std::optional<uint32_t> definition_at(uint32_t file, uint32_t offset) const;
  // The spans of every use of a definition, in walk order; the definition's
  // own name is not among them.
  std::vector<Span> references_to(uint32_t def) const;
};

}  // namespace tonvel_semantics::resolve

#pragma once
// Small helpers shared by the parser's tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tonvel_parser/ast.hpp"
#include "tonvel_parser/parser.hpp"
#include "tonvel_testing/diagnostics.hpp"

namespace tonvel_parser::testing {

using parser::Parsed;

// Space-separated diagnostic codes in order: "P1002 P1005".
inline std::string codes(const Parsed& p) { return tonvel_testing::diagnostic_codes(p.diagnostics); }

// The value of the first item, which must be a `let`.
inline const ast::Expr& let_value(const Parsed& p) {
  if (p.file.items.empty() || !ast::holds<ast::LetDecl>(p.file.items[0])) {
    throw std::runtime_error("no let item");
  }
  return ast::get<ast::LetDecl>(p.file.items[0]).value;
}

// The body of the first item, which must be a composition.
inline const ast::Block& comp_body(const Parsed& p) {
  for (const auto& it : p.file.items) {
    if (auto* c = ast::get_if<ast::CompositionItem>(&it)) return c->body;
  }
  throw std::runtime_error("no composition item");
}

// Wraps statements in a composition: "composition \"t\" {\n" + body + "\n}\n".
inline std::string in_comp(std::string_view body) {
  return "composition \"t\" {\n" + std::string(body) + "\n}\n";
}

// Offset of the first occurrence of `needle` in `text` (to check spans).
inline uint32_t offset_of(std::string_view text, std::string_view needle, size_t from = 0) {
  const size_t at = text.find(needle, from);
  if (at == std::string_view::npos) throw std::runtime_error("needle not found");
  return static_cast<uint32_t>(at);
}

}  // namespace tonvel_parser::testing

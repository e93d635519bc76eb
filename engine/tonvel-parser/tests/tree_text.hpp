#pragma once
// A compact, span-free picture of expressions for table-driven tests:
// `add(1, mul(2, 3))`, `neg(3dB)`, `call f(x: 1, 2)`.

#include <string>

#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::testing {

std::string tree_text(const ast::Expr& e);

}  // namespace tonvel_parser::testing

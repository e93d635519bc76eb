#pragma once
// Canonical one-line source text of pieces of the syntax tree. The formatter
// builds its lines from these; later stages use them in messages, value
// displays and hover texts. Parentheses are never added or removed: only a
// `paren` node prints them. None of these reads the source or the spans.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::format {

std::string expr_text(const ast::Expr& e);

// The letter (index taken modulo 7) and its accidental: -2 "bb", -1 "b",
// 0 nothing, 1 "#", 2 "##"; any other accidental prints nothing.
std::string pitch_class_text(uint8_t letter, int8_t accidental);

// `C#4`, `Bb3`, `C-1`.
std::string note_text(const ast::NoteLit& note);

// A quoted, escaped literal: \" \\ \t \n; other characters below U+0020 and
// U+007F to U+009F as \u{HEX} in upper case; everything else unchanged.
std::string string_text(std::string_view value);

// `List<Pitch>`.
std::string type_text(const ast::TypeExpr& t);

// Arguments joined by ", " without parentheses; named ones as "name: value".
std::string args_text(const ast::NodeList<ast::Arg>& args);

// Parameters joined by ", ": "name: Type = default".
std::string params_text(const ast::NodeList<ast::Param>& params);

// "let name: Type = value" or "const ...".
std::string let_text(const ast::LetDecl& decl);

// "position: value" and the curve name after a space when there is one.
std::string point_text(const ast::AutoPoint& point);

}  // namespace tonvel_parser::format

#pragma once
// The syntax tree as a JSON document: one object per record with its fields
// in declaration order, `null` for an absent optional, tagged kinds as
// objects whose first key is the tag key ("item", "expr", "stmt",
// "modifier", "member").

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::ast {

nlohmann::ordered_json to_json(const File& file);
nlohmann::ordered_json to_json(const Item& item);
nlohmann::ordered_json to_json(const Stmt& stmt);
nlohmann::ordered_json to_json(const Expr& expr);
nlohmann::ordered_json to_json(const Span& span);

// The document as text: compact when `indent` is negative, otherwise
// pretty-printed with that many spaces per level. Never throws: bytes of
// invalid UTF-8 copied from the source into names and strings are written as
// U+FFFD.
std::string file_json_text(const File& file, int indent = -1);

}  // namespace tonvel_parser::ast

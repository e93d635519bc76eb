#pragma once
// The tree's JSON document read back into a DOM, for tests that inspect it.

#include <nlohmann/json.hpp>

#include "tonvel_parser/ast_json.hpp"

namespace tonvel_parser::testing {

using Json = nlohmann::ordered_json;

inline Json to_json(const ast::File& file) { return Json::parse(ast::file_json_text(file)); }

inline Json to_json(const ast::Expr& e) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  ast::write_json(w, e);
  return Json::parse(out);
}

}  // namespace tonvel_parser::testing

#pragma once
// The syntax tree as a JSON document: one object per record with its fields
// in declaration order, `null` for an absent optional, tagged kinds as
// objects whose first key is the tag key ("item", "expr", "stmt",
// "modifier", "member"). Written by streaming, so a tree of a 4 MiB source
// needs no document model.

#include <string>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_parser/ast.hpp"

namespace tonvel_parser::ast {

// Writes one value into `w` (at a value position: top level, after a key,
// or inside an array).
void write_json(tonvel_base::JsonWriter& w, const File& file);
void write_json(tonvel_base::JsonWriter& w, const Expr& expr);

// The whole document as text.
std::string file_json_text(const File& file,
                           tonvel_base::JsonLayout layout = tonvel_base::JsonLayout::Compact);

}  // namespace tonvel_parser::ast

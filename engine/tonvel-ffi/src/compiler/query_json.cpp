/*
 * Turns an editor query's answers into compact JSON for one of six kinds, chosen by an exact match
 * on the kind text. query_json asks the query once at the byte offset and hands the result to one
 * writer per kind. Each writer emits its object keys in ascending byte order. Single answers go
 * through write_optional and lists through write_array, and an unknown kind writes null.
 */
#include "compiler/query_json.hpp"

#include "tonvel_base/json_writer.hpp"

namespace tonvel_ffi::compiler {
namespace {

namespace services = tonvel_compiler::services;
using tonvel_base::JsonWriter;

// Empty text is written as null, so a missing detail or doc reaches the caller as null and not as
// "".
void text_or_null(JsonWriter& w, std::string_view text) {
  if (text.empty()) {
    w.null();
  } else {
    w.string(text);
  }
}

// Every object below writes its keys in ascending byte order.

void write_location(JsonWriter& w, const tonvel_compiler::Location& l) {
  w.begin_object();
  w.key("column");
  w.unsigned_integer(l.column);
  w.key("end");
  w.unsigned_integer(l.end);
  w.key("file");
  w.string(l.path);
  w.key("line");
  w.unsigned_integer(l.line);
  w.key("start");
  w.unsigned_integer(l.start);
  w.end_object();
}

// Recursive: children are written in full inside their parent, so the nesting of the output
// follows the symbol tree.
void write_symbol(JsonWriter& w, const services::DocumentSymbol& s) {
  w.begin_object();
  w.key("children");
  w.begin_array();
  for (const services::DocumentSymbol& child : s.children) write_symbol(w, child);
  w.end_array();
  w.key("detail");
  text_or_null(w, s.detail);
  w.key("end");
  w.unsigned_integer(s.range.end);
  w.key("kind");
  w.string(tonvel_semantics::resolve::def_kind_json(s.kind));
  w.key("name");
  w.string(s.name);
  w.key("start");
  w.unsigned_integer(s.range.start);
  w.end_object();
}

// Every item repeats the one shared replace range, found.replace_start to found.replace_end, so
// each completion object stands alone; "doc" is always null here.
void write_completions(JsonWriter& w, const tonvel_driver::Completions& found) {
  w.begin_array();
  for (const services::Completion& c : found.items) {
    w.begin_object();
    w.key("detail");
    text_or_null(w, c.detail);
    w.key("doc");
    w.null();
    w.key("insert");
    w.string(c.insert);
    w.key("kind");
    w.string(c.kind);
    w.key("label");
    w.string(c.label);
    w.key("replace_end");
    w.unsigned_integer(found.replace_end);
    w.key("replace_start");
    w.unsigned_integer(found.replace_start);
    w.end_object();
  }
  w.end_array();
}

void write_hover(JsonWriter& w, const services::Hover& h) {
  w.begin_object();
  w.key("end");
  w.unsigned_integer(h.end);
  w.key("markdown");
  w.string(h.markdown);
  w.key("start");
  w.unsigned_integer(h.start);
  w.end_object();
}

void write_signature(JsonWriter& w, const services::SignatureHelp& s) {
  w.begin_object();
  w.key("active_parameter");
  w.unsigned_integer(s.active_parameter);
  w.key("doc");
  text_or_null(w, s.doc);
  w.key("label");
  w.string(s.label);
  w.key("parameters");
  w.begin_array();
  // Parameters are written as their labels only, in the order the help lists them.
  for (const services::ParameterInfo& p : s.parameters) w.string(p.label);
  w.end_array();
  w.end_object();
}

}  // namespace

// The offset is unused for "symbols", which covers the whole document.
std::string query_json(const tonvel_driver::EditorQuery& query, std::string_view kind, std::uint32_t offset) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  if (kind == "completions") {
    write_completions(w, query.completions(offset));
  } else if (kind == "hover") {
    tonvel_base::write_optional(w, query.hover(offset), write_hover);
  } else if (kind == "definition") {
    tonvel_base::write_optional(w, query.definition(offset), write_location);
  } else if (kind == "references") {
    tonvel_base::write_array(w, query.references(offset), write_location);
  } else if (kind == "symbols") {
    tonvel_base::write_array(w, query.symbols(), write_symbol);
  } else if (kind == "signature") {
    tonvel_base::write_optional(w, query.signature(offset), write_signature);
  } else {
    w.null();
  }
  return out;
}

}  // namespace tonvel_ffi::compiler

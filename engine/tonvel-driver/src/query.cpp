#include "tonvel_driver/query.hpp"

#include <algorithm>
#include <functional>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_compiler/services/services.hpp"

namespace tonvel_driver {
namespace {

namespace services = tonvel_compiler::services;
using tonvel_base::JsonWriter;

// Note names (C#4) count as part of the word being completed.
bool word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#';
}

void text_or_null(JsonWriter& w, std::string_view text) {
  if (text.empty()) {
    w.null();
  } else {
    w.string(text);
  }
}

// Every object below writes its keys in ascending byte order.
struct Answer {
  JsonWriter& w;
  std::string_view source;
  std::uint32_t offset;
  ModuleSource& modules;
  std::string_view name;

  std::string file_name(const std::string& module) const {
    if (module == name || module.starts_with("std.") || module.ends_with(".tonvel")) return module;
    return modules.module_path(module).value_or(module);
  }

  void location(const tonvel_compiler::Location& l) const {
    w.begin_object();
    w.key("column");
    w.unsigned_integer(l.column);
    w.key("end");
    w.unsigned_integer(l.end);
    w.key("file");
    w.string(file_name(l.path));
    w.key("line");
    w.unsigned_integer(l.line);
    w.key("start");
    w.unsigned_integer(l.start);
    w.end_object();
  }

  void symbol(const services::DocumentSymbol& s) const {
    w.begin_object();
    w.key("children");
    w.begin_array();
    for (const services::DocumentSymbol& child : s.children) symbol(child);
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

  void completions(const std::vector<services::Completion>& items) const {
    std::uint32_t end = std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(source.size()));
    std::uint32_t start = end;
    while (start > 0 && word_byte(source[start - 1])) --start;
    w.begin_array();
    for (const services::Completion& c : items) {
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
      w.unsigned_integer(end);
      w.key("replace_start");
      w.unsigned_integer(start);
      w.end_object();
    }
    w.end_array();
  }

  void hover(const services::Hover& h) const {
    w.begin_object();
    w.key("end");
    w.unsigned_integer(h.end);
    w.key("markdown");
    w.string(h.markdown);
    w.key("start");
    w.unsigned_integer(h.start);
    w.end_object();
  }

  void signature(const services::SignatureHelp& s) const {
    w.begin_object();
    w.key("active_parameter");
    w.unsigned_integer(s.active_parameter);
    w.key("doc");
    text_or_null(w, s.doc);
    w.key("label");
    w.string(s.label);
    w.key("parameters");
    w.begin_array();
    for (const services::ParameterInfo& p : s.parameters) w.string(p.label);
    w.end_array();
    w.end_object();
  }
};

template <typename T, typename One>
void optional_answer(JsonWriter& w, const std::optional<T>& value, One&& one) {
  if (value) {
    one(*value);
  } else {
    w.null();
  }
}

}  // namespace

std::string query(const services::Services& svc, std::string_view kind, std::string_view source,
                  std::uint32_t offset, ModuleSource& modules, std::string_view name) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  const Answer answer{w, source, offset, modules, name};
  if (kind == "completions") {
    answer.completions(svc.completions(name, source, offset, modules));
  } else if (kind == "hover") {
    optional_answer(w, svc.hover(name, source, offset, modules), [&](const auto& h) { answer.hover(h); });
  } else if (kind == "definition") {
    optional_answer(w, svc.definition(name, source, offset, modules),
                    [&](const auto& l) { answer.location(l); });
  } else if (kind == "references") {
    std::vector<tonvel_compiler::Location> found = svc.references(name, source, offset, modules);
    w.begin_array();
    for (const tonvel_compiler::Location& l : found) answer.location(l);
    w.end_array();
  } else if (kind == "symbols") {
    std::vector<services::DocumentSymbol> found = svc.document_symbols(name, source, modules);
    w.begin_array();
    for (const services::DocumentSymbol& s : found) answer.symbol(s);
    w.end_array();
  } else if (kind == "signature") {
    optional_answer(w, svc.signature_help(name, source, offset, modules),
                    [&](const auto& s) { answer.signature(s); });
  } else {
    w.null();
  }
  return out;
}

}  // namespace tonvel_driver

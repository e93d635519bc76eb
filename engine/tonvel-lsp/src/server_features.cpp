// The request handlers answered from the engine's editor services:
// completion, hover, definition, references, outline and signature help.
// Each turns the editor's position into a byte offset, asks the backend and
// turns every byte span of the answer back into an editor range.

#include <array>
#include <utility>

#include "request.hpp"
#include "tonvel_lsp/positions.hpp"
#include "tonvel_lsp/uri.hpp"

namespace tonvel_lsp {
namespace {

using KindNumbers = std::pair<std::string_view, int>;

// The editor's CompletionItemKind of each completion kind; any other is 1.
constexpr std::array<KindNumbers, 14> kCompletionKinds{{
    {"keyword", 14}, {"function", 3}, {"pattern", 3}, {"variable", 6}, {"constant", 21},
    {"note", 21}, {"parameter", 5}, {"port", 5}, {"unit", 11}, {"engine", 7},
    {"instrument", 7}, {"effect", 9}, {"module", 9}, {"snippet", 15},
}};
constexpr int kOtherCompletionKind = 1;

// The editor's SymbolKind of each outline kind; any other is 13 (variable).
constexpr std::array<KindNumbers, 8> kSymbolKinds{{
    {"composition", 2}, {"track", 5}, {"instrument", 5}, {"pattern", 12},
    {"function", 12}, {"const", 14}, {"constant", 14}, {"bus", 19},
}};
constexpr int kOtherSymbolKind = 13;

template <std::size_t N>
int kind_number(const std::array<KindNumbers, N>& table, const json& item, int other) {
  const std::optional<std::string> kind = text_member(item, {"kind"});
  if (!kind) return other;
  for (const auto& [name, number] : table) {
    if (name == *kind) return number;
  }
  return other;
}

// A member copied as whatever JSON it is; null when absent.
json copied(const json& item, std::string_view key) {
  const json* at = member(item, {key});
  return at != nullptr ? *at : json();
}

// A position member of the request: a non-negative integer's low 32 bits,
// else 0.
std::uint32_t position_part(const json& position, std::string_view key) {
  return static_cast<std::uint32_t>(non_negative(member(position, {key})).value_or(0));
}

json answer_range(const QueryAnswer& a, const json& item, std::string_view start, std::string_view end) {
  return range(a.text, a.lines, offset_member(item, start).value_or(0), offset_member(item, end).value_or(0));
}

json completion_items(const QueryAnswer& a) {
  json items = json::array();
  for (const json& element : *a.value) {
    std::string new_text = text_member(element, {"insert"}).value_or(text_member(element, {"label"}).value_or(""));
    items.push_back({{"detail", copied(element, "detail")},
                     {"kind", kind_number(kCompletionKinds, element, kOtherCompletionKind)},
                     {"label", copied(element, "label")},
                     {"textEdit",
                      {{"newText", std::move(new_text)},
                       {"range", answer_range(a, element, "replace_start", "replace_end")}}}});
  }
  return items;
}

json convert(const json& item, const QueryAnswer& a) {
  json children = json::array();
  if (const json* c = member(item, {"children"}); c != nullptr && c->is_array()) {
    for (const json& child : *c) children.push_back(convert(child, a));
  }
  json r = answer_range(a, item, "start", "end");
  return {{"children", std::move(children)},
          {"detail", copied(item, "detail")},
          {"kind", kind_number(kSymbolKinds, item, kOtherSymbolKind)},
          {"name", copied(item, "name")},
          {"range", r},
          {"selectionRange", r}};
}

json signature_result(const json& value) {
  const std::optional<std::string> label = text_member(value, {"label"});
  if (!label) return nullptr;
  json parameters = json::array();
  if (const json* p = member(value, {"parameters"}); p != nullptr && p->is_array()) {
    for (const json& element : *p) parameters.push_back({{"label", element}});
  }
  json signature = {{"documentation", copied(value, "doc")}, {"label", *label}, {"parameters", std::move(parameters)}};
  return {{"activeParameter", copied(value, "active_parameter")},
          {"activeSignature", 0},
          {"signatures", json::array({std::move(signature)})}};
}

}  // namespace

std::optional<QueryAnswer> Server::query(std::string_view kind, const std::string& uri, const json& position) {
  auto document = documents_.find(uri);
  if (document == documents_.end()) return std::nullopt;
  QueryAnswer a{document->second.text, tonvel_ir::diag::LineIndex(document->second.text), nullptr};
  const std::uint32_t offset =
      a.lines.offset_of_utf16(a.text, position_part(position, "line"), position_part(position, "character"));
  const Located where = locate(uri);
  const std::string answer = backend_->query(kind, a.text, offset, context(where), where.module_path);
  json value = json::parse(answer, nullptr, false);
  if (value.is_discarded()) value = nullptr;
  a.value = std::make_unique<json>(std::move(value));
  return a;
}

std::optional<json> Server::location(const std::string& uri, const json& item, const QueryAnswer& a) {
  const std::optional<std::string> file = text_member(item, {"file"});
  const std::optional<std::uint32_t> start = offset_member(item, "start");
  const std::optional<std::uint32_t> end = offset_member(item, "end");
  if (!file || !start || !end) return std::nullopt;
  const Located where = locate(uri);
  if (*file == where.module_path) return json{{"range", range(a.text, a.lines, *start, *end)}, {"uri", uri}};
  if (!where.root) return std::nullopt;

  const std::filesystem::path target = *where.root / *file;
  std::string target_uri = path_to_uri(target.string());
  std::optional<std::string> text;
  if (auto open = documents_.find(target_uri); open != documents_.end()) {
    text = open->second.text;
  } else {
    text = backend_->read_file(target);
  }
  if (!text) return std::nullopt;
  const tonvel_ir::diag::LineIndex lines(*text);
  return json{{"range", range(*text, lines, *start, *end)}, {"uri", std::move(target_uri)}};
}

Server::Messages Server::completion(const Request& r) {
  std::optional<QueryAnswer> a = query("completions", r.uri, copied(r.params, "position"));
  json items = a && a->value->is_array() ? completion_items(*a) : json::array();
  return reply(r, {{"isIncomplete", false}, {"items", std::move(items)}});
}

Server::Messages Server::hover(const Request& r) {
  std::optional<QueryAnswer> a = query("hover", r.uri, copied(r.params, "position"));
  if (!a) return reply(r, nullptr);
  const std::optional<std::string> markdown = text_member(*a->value, {"markdown"});
  const std::optional<std::uint32_t> start = offset_member(*a->value, "start");
  const std::optional<std::uint32_t> end = offset_member(*a->value, "end");
  // No hover without a range.
  if (!markdown || !start || !end) return reply(r, nullptr);
  return reply(r, {{"contents", {{"kind", "markdown"}, {"value", *markdown}}},
                   {"range", range(a->text, a->lines, *start, *end)}});
}

Server::Messages Server::definition(const Request& r) {
  std::optional<QueryAnswer> a = query("definition", r.uri, copied(r.params, "position"));
  if (!a) return reply(r, nullptr);
  std::optional<json> found = location(r.uri, *a->value, *a);
  return reply(r, found ? std::move(*found) : json());
}

Server::Messages Server::references(const Request& r) {
  std::optional<QueryAnswer> a = query("references", r.uri, copied(r.params, "position"));
  json list = json::array();
  if (a && a->value->is_array()) {
    for (const json& item : *a->value) {
      if (std::optional<json> found = location(r.uri, item, *a)) list.push_back(std::move(*found));
    }
  }
  return reply(r, std::move(list));
}

Server::Messages Server::document_symbol(const Request& r) {
  // The outline is the same wherever the cursor is.
  std::optional<QueryAnswer> a = query("symbols", r.uri, {{"line", 0}, {"character", 0}});
  json list = json::array();
  if (a && a->value->is_array()) {
    for (const json& item : *a->value) list.push_back(convert(item, *a));
  }
  return reply(r, std::move(list));
}

Server::Messages Server::signature_help(const Request& r) {
  std::optional<QueryAnswer> a = query("signature", r.uri, copied(r.params, "position"));
  if (!a) return reply(r, nullptr);
  return reply(r, signature_result(*a->value));
}

}  // namespace tonvel_lsp

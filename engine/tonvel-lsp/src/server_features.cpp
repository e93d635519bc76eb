// The request handlers answered from the engine's editor services:
// completion, hover, definition, references, outline and signature help.
// Each turns the editor's position into a byte offset, asks the backend and
// turns every byte span of the answer back into an editor range.

#include <array>
#include <filesystem>
#include <utility>

#include "request.hpp"
#include "tonvel_lsp/positions.hpp"
#include "tonvel_lsp/uri.hpp"

namespace tonvel_lsp {

namespace services = tonvel_compiler::services;
using tonvel_semantics::resolve::DefKind;

// What a position request needs from one open document: a reference to its stored text, which must
// not outlive that entry in documents_ or a change to it, the line index over that text, the
// document's place in its project and the resulting module context, and the cursor as a byte
// offset. question() bundles these in the form every backend query takes.
struct Server::Asked {
  const std::string& text;
  tonvel_ir::diag::LineIndex lines;
  Located where;
  ModuleContext context;
  std::uint32_t offset = 0;

  Question question() const { return Question{where.module_path, text, offset, context}; }
};

namespace {

// The editor's CompletionItemKind of each completion kind; any other is 1.
constexpr std::array<std::pair<std::string_view, int>, 14> kCompletionKinds{{
    {"keyword", 14}, {"function", 3}, {"pattern", 3}, {"variable", 6}, {"constant", 21},
    {"note", 21}, {"parameter", 5}, {"port", 5}, {"unit", 11}, {"engine", 7},
    {"instrument", 7}, {"effect", 9}, {"module", 9}, {"snippet", 15},
}};
constexpr int kOtherCompletionKind = 1;

// The editor's SymbolKind of each definition kind; any other is 13 (variable).
constexpr std::array<std::pair<DefKind, int>, 7> kSymbolKinds{{
    {DefKind::Composition, 2}, {DefKind::Track, 5}, {DefKind::Instrument, 5}, {DefKind::Pattern, 12},
    {DefKind::Function, 12}, {DefKind::Constant, 14}, {DefKind::Bus, 19},
}};
constexpr int kOtherSymbolKind = 13;

// Linear search over a short table; a kind that is not listed, such as completion kind "field",
// gives other.
template <typename Key, std::size_t N>
int kind_number(const std::array<std::pair<Key, int>, N>& table, Key kind, int other) {
  for (const auto& [name, number] : table) {
    if (name == kind) return number;
  }
  return other;
}

// A text that may be empty, as the editor reads it: null when it is.
json text_or_null(const std::string& text) { return text.empty() ? json() : json(text); }

// A position member of the request: a non-negative integer's low 32 bits,
// else 0.
std::uint32_t position_part(const json& position, std::string_view key) {
  // The example for the low bits: 4294967297 gives 1; negative, fractional or missing values give
  // 0.
  return static_cast<std::uint32_t>(non_negative(member(position, {key})).value_or(0));
}

// A member copied as whatever JSON it is; null when absent.
json copied(const json& item, std::string_view key) {
  const json* at = member(item, {key});
  return at != nullptr ? *at : json();
}

json symbol_object(const services::DocumentSymbol& symbol, std::string_view text,
                   const tonvel_ir::diag::LineIndex& lines) {
  json children = json::array();
  // One recursion per nesting level of the outline.
  for (const services::DocumentSymbol& child : symbol.children) children.push_back(symbol_object(child, text, lines));
  // The same range serves as selectionRange because the backend gives one span per symbol.
  json r = range(text, lines, symbol.range.start, symbol.range.end);
  return {{"children", std::move(children)},
          {"detail", text_or_null(symbol.detail)},
          {"kind", kind_number(kSymbolKinds, symbol.kind, kOtherSymbolKind)},
          {"name", symbol.name},
          {"range", r},
          {"selectionRange", r}};
}

json signature_result(const services::SignatureHelp& help) {
  json parameters = json::array();
  for (const services::ParameterInfo& p : help.parameters) parameters.push_back({{"label", p.label}});
  json signature = {{"documentation", text_or_null(help.doc)}, {"label", help.label}, {"parameters", std::move(parameters)}};
  // Exactly one signature is sent, so activeSignature is always 0.
  return {{"activeParameter", help.active_parameter},
          {"activeSignature", 0},
          {"signatures", json::array({std::move(signature)})}};
}

}  // namespace

// Nothing when the document is not open, so handlers give an empty or null result rather than
// reading it from disk.
std::optional<Server::Asked> Server::asked(const std::string& uri, const json& position) const {
  auto document = documents_.find(uri);
  if (document == documents_.end()) return std::nullopt;
  const std::string& text = document->second.text;
  Located where = locate(uri);
  ModuleContext project = context(where);
  tonvel_ir::diag::LineIndex lines(text);
  // The editor's line and UTF-16 column become a byte offset into this same text.
  const std::uint32_t offset =
      lines.offset_of_utf16(text, position_part(position, "line"), position_part(position, "character"));
  // Asked::text refers into documents_, which stays valid while the handler neither stores nor
  // removes a document.
  return Asked{text, std::move(lines), std::move(where), std::move(project), offset};
}

std::optional<json> Server::location(const std::string& uri, const tonvel_compiler::Location& found,
                                     const Asked& a) {
  // A target in the asked module itself maps through the asked text and index and keeps the asked
  // uri.
  if (found.path == a.where.module_path) {
    return json{{"range", range(a.text, a.lines, found.start, found.end)}, {"uri", uri}};
  }
  // Without a project root another module's path cannot become a file, so the location is dropped.
  if (!a.where.root) return std::nullopt;

  const std::filesystem::path target = *a.where.root / found.path;
  std::string target_uri = path_to_uri(target.string());
  std::optional<std::string> text;
  // An open document's unsaved text is used, so the range matches what the editor shows; otherwise
  // the file is read through the backend.
  if (auto open = documents_.find(target_uri); open != documents_.end()) {
    text = open->second.text;
  } else {
    text = backend_->read_file(target);
  }
  // A file that cannot be read drops the location.
  if (!text) return std::nullopt;
  const tonvel_ir::diag::LineIndex lines(*text);
  return json{{"range", range(*text, lines, found.start, found.end)}, {"uri", std::move(target_uri)}};
}

Server::Messages Server::completion(const Request& r) {
  json items = json::array();
  if (std::optional<Asked> a = asked(r.uri, copied(r.params, "position"))) {
    const tonvel_driver::Completions found = backend_->completions(a->question());
    // Every item replaces the same span, so its range is computed once.
    const json replaced = range(a->text, a->lines, found.replace_start, found.replace_end);
    for (const services::Completion& c : found.items) {
      items.push_back({{"detail", text_or_null(c.detail)},
                       {"kind", kind_number(kCompletionKinds, c.kind, kOtherCompletionKind)},
                       {"label", c.label},
                       {"textEdit", {{"newText", c.insert}, {"range", replaced}}}});
    }
  }
  // A document that is not open still gets an empty, complete list.
  return reply(r, {{"isIncomplete", false}, {"items", std::move(items)}});
}

Server::Messages Server::hover(const Request& r) {
  std::optional<Asked> a = asked(r.uri, copied(r.params, "position"));
  // null is the editor's answer for no hover.
  if (!a) return reply(r, nullptr);
  const std::optional<services::Hover> found = backend_->hover(a->question());
  if (!found) return reply(r, nullptr);
  return reply(r, {{"contents", {{"kind", "markdown"}, {"value", found->markdown}}},
                   {"range", range(a->text, a->lines, found->start, found->end)}});
}

Server::Messages Server::definition(const Request& r) {
  std::optional<Asked> a = asked(r.uri, copied(r.params, "position"));
  if (!a) return reply(r, nullptr);
  const std::optional<tonvel_compiler::Location> found = backend_->definition(a->question());
  // A location that cannot be mapped is answered with null, the same as no definition at all.
  std::optional<json> editor_location = found ? location(r.uri, *found, *a) : std::nullopt;
  return reply(r, editor_location ? std::move(*editor_location) : json());
}

Server::Messages Server::references(const Request& r) {
  json list = json::array();
  if (std::optional<Asked> a = asked(r.uri, copied(r.params, "position"))) {
    for (const tonvel_compiler::Location& found : backend_->references(a->question())) {
      // References that cannot be mapped are left out; the others keep the backend's order.
      if (std::optional<json> editor_location = location(r.uri, found, *a)) list.push_back(std::move(*editor_location));
    }
  }
  return reply(r, std::move(list));
}

Server::Messages Server::document_symbol(const Request& r) {
  json list = json::array();
  // The outline is the same wherever the cursor is.
  if (std::optional<Asked> a = asked(r.uri, {{"line", 0}, {"character", 0}})) {
    for (const services::DocumentSymbol& symbol : backend_->symbols(a->question())) {
      list.push_back(symbol_object(symbol, a->text, a->lines));
    }
  }
  return reply(r, std::move(list));
}

Server::Messages Server::signature_help(const Request& r) {
  std::optional<Asked> a = asked(r.uri, copied(r.params, "position"));
  if (!a) return reply(r, nullptr);
  const std::optional<services::SignatureHelp> found = backend_->signature(a->question());
  // null when the backend gives no signature.
  return reply(r, found ? signature_result(*found) : json());
}

}  // namespace tonvel_lsp

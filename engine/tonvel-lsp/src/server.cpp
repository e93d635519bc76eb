/*
 * Dispatches incoming messages to their handlers and keeps the texts of open documents. handle()
 * unpacks a message into a Request, looks its method up in kRoutes and calls that member handler;
 * an unknown request gets a method-not-found error and an unknown notification is dropped.
 * initialize records the project root that locate() uses later. didOpen and didChange store the
 * whole text in documents_ and publish fresh diagnostics from the backend; didClose removes the
 * document and clears its diagnostics. shutdown sets the flag that run() reads for its exit
 * status.
 */
#include "tonvel_lsp/server.hpp"

#include <fmt/format.h>

#include "request.hpp"
#include "tokens_format.hpp"
#include "tonvel_lsp/positions.hpp"
#include "tonvel_lsp/uri.hpp"

namespace tonvel_lsp {
namespace {

// Positions are declared in UTF-16, and sync change kind 1 asks the editor for whole texts, which
// did_change relies on; token type numbers index kTokenTypes in its order.
json initialize_result() {
  json legend_types = json::array();
  for (std::string_view type : kTokenTypes) legend_types.push_back(type);
  json capabilities = json::object();
  capabilities["completionProvider"] = {{"triggerCharacters", json::array({".", ":", "(", " "})}};
  capabilities["definitionProvider"] = true;
  capabilities["documentFormattingProvider"] = true;
  capabilities["documentSymbolProvider"] = true;
  capabilities["hoverProvider"] = true;
  capabilities["positionEncoding"] = "utf-16";
  capabilities["referencesProvider"] = true;
  capabilities["semanticTokensProvider"] = {
      {"full", true}, {"legend", {{"tokenModifiers", json::array()}, {"tokenTypes", legend_types}}}};
  capabilities["signatureHelpProvider"] = {{"triggerCharacters", json::array({"(", ","})}};
  capabilities["textDocumentSync"] = {{"change", 1}, {"openClose", true}};
  return {{"capabilities", capabilities}, {"serverInfo", {{"name", kServerName}, {"version", kServerVersion}}}};
}

// The version the editor gave: an integer that fits 64 bits, else 0.
std::int64_t document_version(const json& params) {
  const json* v = member(params, {"textDocument", "version"});
  if (v == nullptr || !v->is_number_integer()) return 0;
  // A number above INT64_MAX becomes 0 like a missing one, instead of being converted.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  return v->get<std::int64_t>();
}

json published(const tonvel_ir::diag::Diagnostic& d, std::string_view text, const tonvel_ir::diag::LineIndex& lines) {
  std::string message = d.message;
  // The suggestion goes on its own line below the message.
  if (d.suggestion) message = fmt::format("{}\n{}", d.message, *d.suggestion);
  return {{"code", d.code},
          {"message", std::move(message)},
          {"range", range(text, lines, d.span.start, d.span.end)},
          {"severity", static_cast<int>(d.severity) + 1},
          {"source", "tonvel"}};
}

}  // namespace

// handle() searches this table in order and calls the first route whose method matches.
const Server::Route Server::kRoutes[] = {
    {"initialize", &Server::initialize},
    {"shutdown", &Server::shutdown},
    {"textDocument/didOpen", &Server::did_open},
    {"textDocument/didChange", &Server::did_change},
    {"textDocument/didClose", &Server::did_close},
    {"textDocument/completion", &Server::completion},
    {"textDocument/hover", &Server::hover},
    {"textDocument/definition", &Server::definition},
    {"textDocument/references", &Server::references},
    {"textDocument/documentSymbol", &Server::document_symbol},
    {"textDocument/signatureHelp", &Server::signature_help},
    {"textDocument/formatting", &Server::formatting},
    {"textDocument/semanticTokens/full", &Server::semantic_tokens},
};

Server::Server(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Server::~Server() = default;

std::vector<json> Server::handle(json message) {
  Request r;
  if (message.is_object()) {
    // A method that is not a string leaves r.method empty, which matches no route.
    if (const json* m = member(message, {"method"}); m != nullptr && m->is_string()) r.method = m->get<std::string>();
    if (const json* id = member(message, {"id"})) r.id = *id;
    r.uri = text_member(message, {"params", "textDocument", "uri"}).value_or("");
    // params is moved out, since message is not used after this block.
    if (auto params = message.find("params"); params != message.end()) r.params = std::move(*params);
  }
  for (const Route& route : kRoutes) {
    if (route.method == r.method) return (this->*route.handler)(r);
  }
  // Notifications the server does not handle are accepted silently.
  if (r.method.starts_with("$/") || !r.id) return {};
  // -32601 is the JSON-RPC code for an unknown method.
  json error = {{"code", -32601}, {"message", fmt::format("method not found: {}", r.method)}};
  json answer = json::object();
  answer["error"] = std::move(error);
  answer["id"] = *r.id;
  answer["jsonrpc"] = "2.0";
  return {std::move(answer)};
}

Server::Messages Server::initialize(const Request& r) {
  // A repeated initialize starts from no root, so a root from an earlier one does not linger.
  root_.reset();
  std::optional<std::string> path;
  // rootUri wins; rootPath is used only when rootUri is missing or does not convert to a path.
  if (auto uri = text_member(r.params, {"rootUri"})) path = uri_to_path(*uri);
  if (!path) path = text_member(r.params, {"rootPath"});
  if (path) root_ = std::filesystem::path(*path);
  return reply(r, initialize_result());
}

Server::Messages Server::shutdown(const Request& r) {
  shutdown_requested_ = true;
  return reply(r, nullptr);
}

Server::Messages Server::did_open(const Request& r) {
  // A missing text opens an empty document; the stored version is 0 when the editor's is missing
  // or unusable.
  documents_[r.uri] = OpenDocument{text_member(r.params, {"textDocument", "text"}).value_or(""),
                                   document_version(r.params)};
  return publish_diagnostics(r.uri);
}

Server::Messages Server::did_change(const Request& r) {
  // Whole-document synchronisation: the last change's text is the document.
  const json* changes = member(r.params, {"contentChanges"});
  // Malformed changes leave the stored text and the published diagnostics as they were.
  if (changes == nullptr || !changes->is_array() || changes->empty()) return {};
  std::optional<std::string> text = text_member(changes->back(), {"text"});
  if (!text) return {};
  documents_[r.uri] = OpenDocument{std::move(*text), document_version(r.params)};
  return publish_diagnostics(r.uri);
}

Server::Messages Server::did_close(const Request& r) {
  documents_.erase(r.uri);
  // An empty list clears the editor's diagnostics for the closed document.
  return {notification("textDocument/publishDiagnostics", {{"diagnostics", json::array()}, {"uri", r.uri}})};
}

// The context holds the unsaved texts of the open documents under the same root, so a compile sees
// edits not yet saved.
ModuleContext Server::context(const Located& where) const { return ModuleContext{overlays(where.root), where.root}; }

Server::Messages Server::publish_diagnostics(const std::string& uri) {
  // Called only right after did_open or did_change has stored uri, so at() finds it.
  const std::string& text = documents_.at(uri).text;
  const Located where = locate(uri);
  const std::vector<tonvel_ir::diag::Diagnostic> diagnostics =
      backend_->compile(where.module_path, text, context(where));
  // One line index serves the ranges of all diagnostics.
  const tonvel_ir::diag::LineIndex lines(text);
  json list = json::array();
  for (const tonvel_ir::diag::Diagnostic& d : diagnostics) {
    // Problems the compiler found inside imported modules belong to them.
    if (d.span.file == 0) list.push_back(published(d, text, lines));
  }
  return {notification("textDocument/publishDiagnostics", {{"diagnostics", std::move(list)}, {"uri", uri}})};
}

}  // namespace tonvel_lsp

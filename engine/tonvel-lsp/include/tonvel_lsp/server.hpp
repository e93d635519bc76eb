#pragma once
// Everything the language server knows, and its dispatcher: one incoming
// message in, the messages to send back out (at most one in practice). The
// open documents are kept in step with the editor; each change is compiled
// at once and its diagnostics published.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tonvel_lsp/backend.hpp"

namespace tonvel_lsp {

inline constexpr std::string_view kServerName = "tonvel-lsp";
inline constexpr std::string_view kServerVersion = "0.1.0";
inline constexpr std::string_view kLanguageVersion = "0.1";

struct OpenDocument {
  std::string text;
  // As the editor gave it (0 when absent or not a 64-bit integer); kept, not
  // sent back.
  std::int64_t version = 0;
};

// Where a document sits: its project root, and its module path relative to
// that root with "/" separators.
struct Located {
  std::optional<std::filesystem::path> root;
  std::string module_path;
};

class Server {
 public:
  explicit Server(std::unique_ptr<Backend> backend);
  ~Server();

  // The messages to send for one message. May throw on an internal fault;
  // the loop catches it.
  std::vector<nlohmann::json> handle(nlohmann::json message);

  bool shutdown_requested() const { return shutdown_requested_; }
  const std::optional<std::filesystem::path>& root() const { return root_; }

  // The project root and module path of a document URI.
  Located locate(std::string_view uri) const;
  // The open documents under `root`, by project-relative path.
  std::map<std::string, std::string> overlays(const std::optional<std::filesystem::path>& root) const;

  struct Request;

 private:
  using Messages = std::vector<nlohmann::json>;
  using Handler = Messages (Server::*)(const Request&);
  struct Route {
    std::string_view method;
    Handler handler;
  };
  static const Route kRoutes[];

  Messages initialize(const Request& r);
  Messages shutdown(const Request& r);
  Messages did_open(const Request& r);
  Messages did_change(const Request& r);
  Messages did_close(const Request& r);
  Messages completion(const Request& r);
  Messages hover(const Request& r);
  Messages definition(const Request& r);
  Messages references(const Request& r);
  Messages document_symbol(const Request& r);
  Messages signature_help(const Request& r);
  Messages formatting(const Request& r);
  Messages semantic_tokens(const Request& r);

  // An open document at a request's position, as the backend is asked
  // about it.
  struct Asked;

  ModuleContext context(const Located& where) const;
  Messages publish_diagnostics(const std::string& uri);
  // Nothing when the document is not open.
  std::optional<Asked> asked(const std::string& uri, const nlohmann::json& position) const;
  // The editor's Location of an answer's location, or nothing when its
  // module cannot be read.
  std::optional<nlohmann::json> location(const std::string& uri, const tonvel_compiler::Location& found,
                                         const Asked& asked);

  std::unique_ptr<Backend> backend_;
  std::optional<std::filesystem::path> root_;
  std::map<std::string, OpenDocument> documents_;
  bool shutdown_requested_ = false;
};

}  // namespace tonvel_lsp

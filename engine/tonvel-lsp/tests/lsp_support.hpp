/*
 * Test helpers for the framing layer and the server. request and notify wrap JSON-RPC messages in
 * Content-Length frames. MemoryInput hands those bytes to a reader in fixed chunks, and
 * MemoryOutput collects what the server writes, or refuses it when fail is set. frame_bodies and
 * frames split that output back into bodies or JSON. FakeBackend stands in for the compiler: it
 * returns the diagnostics and Answers a test put in it and records each compile and query with its
 * name, text, context and offset. When fault is set, it throws on every such call.
 */
#pragma once
// Test support: framed bytes in memory, a backend whose answers the test
// sets, and a parser of the frames the server wrote.

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tonvel_lsp/backend.hpp"
#include "tonvel_lsp/framing.hpp"

namespace tonvel_lsp::testing {

using json = nlohmann::json;

// The length is the dump's byte count, which is what the header must give.
inline std::string framed(const json& body) {
  const std::string text = body.dump();
  return "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

inline std::string request(int id, std::string_view method, json params = json::object()) {
  return framed({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

// Without an "id" the message is a notification.
inline std::string notify(std::string_view method, json params = json::object()) {
  return framed({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// Hands out its bytes `chunk` at a time, so frames arrive split across reads
// or several in one read.
class MemoryInput final : public ByteInput {
 public:
  explicit MemoryInput(std::string bytes, std::size_t chunk = 1 << 20) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    // Never more than the chunk, so frames get split; 0 once every byte was handed out.
    const std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

class MemoryOutput final : public ByteOutput {
 public:
  // With fail set, every write and flush fails, for tests of a broken output.
  bool write(std::string_view bytes) override {
    if (fail) return false;
    text.append(bytes);
    return true;
  }
  bool flush() override { return !fail; }
  std::string text;
  bool fail = false;
};

// The bodies of the frames in `out`, as texts; the header must be exactly
// the one the server writes.
inline std::vector<std::string> frame_bodies(std::string_view out) {
  std::vector<std::string> bodies;
  while (!out.empty()) {
    constexpr std::string_view kHeader = "Content-Length: ";
    if (!out.starts_with(kHeader)) throw std::runtime_error("bad frame header");
    const std::size_t eol = out.find("\r\n\r\n");
    // Example: "Content-Length: 2\r\n\r\n{}" gives eol 17 and length 2, so the body is "{}" and 23
    // bytes are consumed.
    const std::size_t length = std::stoul(std::string(out.substr(kHeader.size(), eol - kHeader.size())));
    bodies.emplace_back(out.substr(eol + 4, length));
    out.remove_prefix(eol + 4 + length);
  }
  return bodies;
}

// json::parse throws on a body that is not JSON, which fails the test.
inline std::vector<json> frames(std::string_view out) {
  std::vector<json> messages;
  for (const std::string& body : frame_bodies(out)) messages.push_back(json::parse(body));
  return messages;
}

// The answers a FakeBackend gives, by question.
struct Answers {
  tonvel_driver::Completions completions;
  std::optional<tonvel_compiler::services::Hover> hover;
  std::optional<tonvel_compiler::Location> definition;
  std::vector<tonvel_compiler::Location> references;
  std::vector<tonvel_compiler::services::DocumentSymbol> symbols;
  std::optional<tonvel_compiler::services::SignatureHelp> signature;
};

// Answers what the test put in it and records what it was asked.
class FakeBackend final : public Backend {
 public:
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
  Answers answers;
  std::map<std::string, std::string> files;  // by path
  // When set, compile and each query record the call and then throw.
  bool fault = false;

  struct Call {
    std::string name;
    std::string text;
    ModuleContext context;
    // Stays 0 for compiles, which have no position.
    std::uint32_t offset = 0;
  };
  std::vector<Call> compiles;
  std::vector<Call> queries;

  std::vector<tonvel_ir::diag::Diagnostic> compile(std::string_view name, std::string_view text,
                                                   const ModuleContext& context) override {
    compiles.push_back({std::string(name), std::string(text), context, 0});
    if (fault) throw std::runtime_error("boom");
    return diagnostics;
  }
  tonvel_driver::Completions completions(const Question& q) override { return asked(q, answers.completions); }
  std::optional<tonvel_compiler::services::Hover> hover(const Question& q) override {
    return asked(q, answers.hover);
  }
  std::optional<tonvel_compiler::Location> definition(const Question& q) override {
    return asked(q, answers.definition);
  }
  std::vector<tonvel_compiler::Location> references(const Question& q) override {
    return asked(q, answers.references);
  }
  std::vector<tonvel_compiler::services::DocumentSymbol> symbols(const Question& q) override {
    return asked(q, answers.symbols);
  }
  std::optional<tonvel_compiler::services::SignatureHelp> signature(const Question& q) override {
    return asked(q, answers.signature);
  }
  // Paths are looked up by their string form; an absent one reads as nothing.
  std::optional<std::string> read_file(const std::filesystem::path& path) override {
    auto it = files.find(path.string());
    if (it == files.end()) return std::nullopt;
    return it->second;
  }

 private:
  // The call is recorded before the fault is raised, so a failing query still shows in queries.
  template <typename T>
  T asked(const Question& q, const T& answer) {
    queries.push_back({std::string(q.name), std::string(q.text), q.context, q.offset});
    if (fault) throw std::runtime_error("boom");
    return answer;
  }
};

}  // namespace tonvel_lsp::testing

// Feeds the input to the server's loop as the bytes of standard input, cut
// into reads of a size the first byte picks, and checks what comes out:
// every frame carries exactly one JSON object of JSON-RPC 2.0. The stand-in
// backend answers every query from the document's own text, so the fuzzer
// also writes the answers the handlers convert, and reports a diagnostic
// whose span it derives from the text.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tonvel_lsp/loop.hpp"

namespace {

using tonvel_lsp::ModuleContext;

class InputBytes final : public tonvel_lsp::ByteInput {
 public:
  InputBytes(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, bytes_.size()});
    std::memcpy(into, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

class Collected final : public tonvel_lsp::ByteOutput {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  bool flush() override { return true; }
  std::string text;
};

// Every answer is made of the document's own text and offsets derived from
// its length, so the converters meet arbitrary texts and spans.
class EchoBackend final : public tonvel_lsp::Backend {
 public:
  std::vector<tonvel_ir::diag::Diagnostic> compile(std::string_view, std::string_view text,
                                                   const ModuleContext&) override {
    const auto n = static_cast<std::uint32_t>(text.size());
    auto d = tonvel_ir::diag::Diagnostic::error("S0000", tonvel_ir::diag::Span{0, n / 3, n / 2 + 7}, "x");
    d.suggestion = std::string(text.substr(0, 8));
    return {d};
  }
  tonvel_driver::Completions completions(const tonvel_lsp::Question& q) override {
    const std::string text(q.text);
    return {{{text, "note", text, text}, {text, "mystery", "", ""}}, q.offset / 2, q.offset + 3};
  }
  std::optional<tonvel_compiler::services::Hover> hover(const tonvel_lsp::Question& q) override {
    return tonvel_compiler::services::Hover{std::string(q.text), q.offset + 5, q.offset / 2};
  }
  std::optional<tonvel_compiler::Location> definition(const tonvel_lsp::Question& q) override {
    return location(q);
  }
  std::vector<tonvel_compiler::Location> references(const tonvel_lsp::Question& q) override {
    return {location(q), location(q)};
  }
  std::vector<tonvel_compiler::services::DocumentSymbol> symbols(const tonvel_lsp::Question& q) override {
    tonvel_compiler::services::DocumentSymbol s;
    s.name = std::string(q.text);
    s.detail = s.name;
    s.range = location(q);
    s.children.push_back(s);
    return {s};
  }
  std::optional<tonvel_compiler::services::SignatureHelp> signature(const tonvel_lsp::Question& q) override {
    const std::string text(q.text);
    return tonvel_compiler::services::SignatureHelp{text, text, {{text, ""}}, q.offset};
  }
  std::optional<std::string> read_file(const std::filesystem::path& path) override { return path.string(); }

 private:
  // Named by the text itself: usually another file, read through read_file.
  static tonvel_compiler::Location location(const tonvel_lsp::Question& q) {
    tonvel_compiler::Location l;
    l.path = std::string(q.text.substr(0, 16));
    l.start = q.offset;
    l.end = static_cast<std::uint32_t>(q.text.size()) + 2;
    return l;
  }
};

[[noreturn]] void fail(const char* what, std::string_view output) {
  std::fprintf(stderr, "%s\n%.*s\n", what, static_cast<int>(std::min<std::size_t>(output.size(), 4000)),
               output.data());
  std::abort();
}

void check_frames(std::string_view out) {
  constexpr std::string_view kHeader = "Content-Length: ";
  while (!out.empty()) {
    if (!out.starts_with(kHeader)) fail("a frame without its header", out);
    const std::size_t eoh = out.find("\r\n\r\n");
    if (eoh == std::string_view::npos) fail("a header without its end", out);
    const std::size_t length = std::strtoull(std::string(out.substr(kHeader.size(), eoh - kHeader.size())).c_str(),
                                             nullptr, 10);
    if (out.size() < eoh + 4 + length) fail("a frame shorter than its length", out);
    const std::string_view body = out.substr(eoh + 4, length);
    const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    if (message.is_discarded()) fail("a body that is not JSON", body);
    if (!message.is_object() || message.value("jsonrpc", "") != "2.0") fail("not a JSON-RPC message", body);
    out.remove_prefix(eoh + 4 + length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = std::size_t{1} + data[0] % 64;
  InputBytes in(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), chunk);
  Collected out;
  tonvel_lsp::Server server(std::make_unique<EchoBackend>());
  const int code = tonvel_lsp::run(in, out, server);
  if (code != 0 && code != 1) fail("an exit code other than 0 or 1", out.text);
  check_frames(out.text);
  return 0;
}

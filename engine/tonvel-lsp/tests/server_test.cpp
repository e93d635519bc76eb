// The dispatcher and the loop in one process, over a backend whose answers
// each test sets: lifecycle, documents, diagnostics, the conversion of every
// kind of answer, and faults.

#include <gtest/gtest.h>

#include "lsp_support.hpp"
#include "tokens_format.hpp"
#include "tonvel_lsp/loop.hpp"

namespace tonvel_lsp {
namespace {

using namespace tonvel_lsp::testing;
using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Span;

// The server owns the backend; backend keeps a raw pointer to it so tests can read the recorded
// calls and change the answers.
struct Session {
  FakeBackend* backend;
  Server server;
  Session() : Session(std::make_unique<FakeBackend>()) {}
  // backend is declared before server, so it takes b.get() before the unique_ptr is moved into the
  // server; the other order would store a null pointer.
  explicit Session(std::unique_ptr<FakeBackend> b) : backend(b.get()), server(std::move(b)) {}

  // Runs the loop over `input`; the exit code and the frames written.
  std::pair<int, std::vector<std::string>> run(const std::string& input, std::size_t chunk = 1 << 20) {
    MemoryInput in(input, chunk);
    MemoryOutput out;
    // The exit code comes from the loop; the written bytes are split back into frame bodies.
    const int code = tonvel_lsp::run(in, out, server);
    return {code, frame_bodies(out.text)};
  }
  std::vector<json> handle(const json& message) { return server.handle(message); }
  // Sends a request with id 1, expects exactly one message back and gives its "result", or null
  // when nothing came.
  json result(std::string_view method, json params) {
    auto out = handle({{"id", 1}, {"method", method}, {"params", std::move(params)}});
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? json() : out[0]["result"];
  }
  // The diagnostics notification that didOpen produces is dropped.
  void open(const std::string& uri, const std::string& text) {
    handle({{"method", "textDocument/didOpen"}, {"params", {{"textDocument", {{"uri", uri}, {"text", text}}}}}});
  }
};

// Params for a position request; the position defaults to the document's start.
json doc(const std::string& uri, json position = {{"line", 0}, {"character", 0}}) {
  return {{"textDocument", {{"uri", uri}}}, {"position", std::move(position)}};
}

TEST(Loop, ExitCodesAndNoAnswerToExit) {
  struct Case {
    const char* name;
    std::string input;
    int code;
    std::size_t frames;
  };
  // An exit, with or without an id, gets no answer and gives 0 only after a shutdown, and nothing
  // after an exit is read. An end of input gives 0 after a shutdown. A framing error ends with 1
  // even after one.
  const Case cases[] = {
      {"exit without shutdown", notify("exit"), 1, 0},
      {"exit after shutdown", request(1, "shutdown") + notify("exit"), 0, 1},
      {"exit with an id", request(1, "shutdown") + request(2, "exit"), 0, 1},
      {"end of input without shutdown", request(1, "initialize"), 1, 1},
      {"end of input after shutdown", request(1, "shutdown"), 0, 1},
      {"messages after exit are not read", notify("exit") + request(1, "shutdown"), 1, 0},
      {"bad length after shutdown", request(1, "shutdown") + "Content-Length: x\r\n\r\n", 1, 1},
      {"truncated body", request(1, "shutdown") + "Content-Length: 99\r\n\r\n{}", 1, 1},
  };
  for (const Case& c : cases) {
    Session s;
    // Chunks of 3 bytes split every header and body across reads.
    auto [code, frames] = s.run(c.input, 3);
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(frames.size(), c.frames) << c.name;
  }
}

TEST(Loop, WireTextOfAnswers) {
  Session s;
  // Five messages get no answer: $/cancelRequest even with an id, the notification of an unknown
  // method, the empty body, the incomplete JSON and the batch array. Ids of any JSON type are
  // echoed as given.
  const std::string input = request(3, "shutdown") +
                            framed({{"id", "abc"}, {"method", "nope/x"}}) +
                            framed({{"id", nullptr}, {"method", "shutdown"}}) +
                            framed({{"id", {{"k", json::array({1, 2})}}}, {"method", "shutdown"}}) +
                            framed({{"id", 4}, {"method", "$/cancelRequest"}}) +
                            framed({{"method", "nope/x"}}) +
                            framed({{"id", 5}, {"method", ""}}) +
                            "Content-Length: 0\r\n\r\n" + "Content-Length: 5\r\n\r\n{\"a\":" +
                            framed(json::array({{{"id", 9}, {"method", "shutdown"}}})) +
                            framed({{"id", 6}, {"method", "textDocument/hover"}});
  // The code is 0 because a shutdown came first and the input ended cleanly.
  auto [code, frames] = s.run(input);
  EXPECT_EQ(code, 0);
  // The wire text has its keys sorted and no spaces.
  const std::vector<std::string> expected = {
      R"({"id":3,"jsonrpc":"2.0","result":null})",
      R"({"error":{"code":-32601,"message":"method not found: nope/x"},"id":"abc","jsonrpc":"2.0"})",
      R"({"id":null,"jsonrpc":"2.0","result":null})",
      R"({"id":{"k":[1,2]},"jsonrpc":"2.0","result":null})",
      R"({"error":{"code":-32601,"message":"method not found: "},"id":5,"jsonrpc":"2.0"})",
      // Requests keep being answered after shutdown.
      R"({"id":6,"jsonrpc":"2.0","result":null})",
  };
  EXPECT_EQ(frames, expected);
}

TEST(Loop, FaultAnswersInternalErrorAndKeepsServing) {
  auto backend = std::make_unique<FakeBackend>();
  backend->fault = true;
  Session s(std::move(backend));
  const json open = {{"textDocument", {{"uri", "file:///a.tonvel"}, {"text", "x"}}}};
  // The didOpen request with an id is answered with an internal error, while the same notification
  // gets no answer. The hover still reaches the backend, so the document is kept though its
  // compile threw, and the shutdown is served afterwards.
  auto [code, frames] = s.run(framed({{"id", 7}, {"method", "textDocument/didOpen"}, {"params", open}}) +
                              notify("textDocument/didOpen", open) + request(8, "textDocument/hover", doc("file:///a.tonvel")) +
                              request(9, "shutdown"));
  EXPECT_EQ(code, 0);
  const std::vector<std::string> expected = {
      R"({"error":{"code":-32603,"message":"internal error"},"id":7,"jsonrpc":"2.0"})",
      R"({"error":{"code":-32603,"message":"internal error"},"id":8,"jsonrpc":"2.0"})",
      R"({"id":9,"jsonrpc":"2.0","result":null})",
  };
  EXPECT_EQ(frames, expected);
}

TEST(Loop, WriteFailureEnds) {
  Session s;
  MemoryInput in(request(1, "shutdown") + notify("exit"));
  MemoryOutput out;
  // Every write fails, so the loop ends with 1 though the input holds a shutdown and an exit.
  out.fail = true;
  EXPECT_EQ(run(in, out, s.server), 1);
}

TEST(Initialize, CapabilitiesOnTheWire) {
  Session s;
  auto [code, frames] = s.run(request(1, "initialize"));
  ASSERT_EQ(frames.size(), 1u);
  // The whole capabilities answer as written. The token types are kTokenTypes in order, and
  // "change":1 asks the editor for the full text on every change.
  EXPECT_EQ(frames[0],
            R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"completionProvider":{"triggerCharacters":[".",":","("," "]},)"
            R"("definitionProvider":true,"documentFormattingProvider":true,"documentSymbolProvider":true,"hoverProvider":true,)"
            R"("positionEncoding":"utf-16","referencesProvider":true,"semanticTokensProvider":{"full":true,"legend":{)"
            R"("tokenModifiers":[],"tokenTypes":["keyword","variable","number","macro","enumMember","string","comment",)"
            R"("operator","operator","type","function","parameter","class","regexp"]}},"signatureHelpProvider":{)"
            R"("triggerCharacters":["(",","]},"textDocumentSync":{"change":1,"openClose":true}},)"
            R"("serverInfo":{"name":"tonvel-lsp","version":"0.1.0"}}})");
}

TEST(Initialize, Root) {
  Session s;
  // A file rootUri becomes the root path, and a rootUri of another scheme falls back to rootPath;
  // with neither there is no root. Each initialize replaces the root set before.
  s.result("initialize", {{"rootUri", "file:///Users/me/Songs"}});
  EXPECT_EQ(s.server.root(), std::filesystem::path("/Users/me/Songs"));
  s.result("initialize", {{"rootUri", "untitled:x"}, {"rootPath", "/tmp/w"}});
  EXPECT_EQ(s.server.root(), std::filesystem::path("/tmp/w"));
  s.result("initialize", json::object());
  EXPECT_FALSE(s.server.root());
}

TEST(Locate, RootAndModulePath) {
  struct Case {
    const char* uri;
    const char* workspace;  // empty for none
    std::optional<std::string> root;
    std::string module;
  };
  // An enclosing directory whose name ends in ".tonvelproject", ".tonvelproject" itself included,
  // is the root ahead of the workspace. Otherwise the root is the workspace when the file is under
  // it by path components, else the file's directory. A URI with no usable file path has no root
  // and the module "main.tonvel".
  const Case cases[] = {
      {"file:///p/song.tonvelproject/src/main.tonvel", "", "/p/song.tonvelproject", "src/main.tonvel"},
      {"file:///p/song.tonvelproject/src/main.tonvel", "/p", "/p/song.tonvelproject", "src/main.tonvel"},
      {"file:///tmp/a.tonvel", "", "/tmp", "a.tonvel"},
      {"file:///work/a/x/b.tonvel", "/work/a", "/work/a", "x/b.tonvel"},
      {"file:///work/ab/b.tonvel", "/work/a", "/work/ab", "b.tonvel"},  // components, not text
      {"file:///p/.tonvelproject/m.tonvel", "", "/p/.tonvelproject", "m.tonvel"},
      {"untitled:Untitled-1", "/p", std::nullopt, "main.tonvel"},
      {"file:///", "", std::nullopt, "main.tonvel"},
      {"file:///%FF", "", std::nullopt, "main.tonvel"},
  };
  for (const Case& c : cases) {
    Session s;
    // An empty workspace means no initialize is sent.
    if (*c.workspace) s.result("initialize", {{"rootPath", c.workspace}});
    const Located at = s.server.locate(c.uri);
    EXPECT_EQ(at.root, c.root ? std::optional<std::filesystem::path>(*c.root) : std::nullopt) << c.uri;
    EXPECT_EQ(at.module_path, c.module) << c.uri;
  }
}

TEST(Documents, CompileContextAndOverlays) {
  Session s;
  s.open("file:///p/x.tonvelproject/src/lib.tonvel", "lib text");
  s.open("file:///p/x.tonvelproject/src/main.tonvel", "main text");
  s.open("file:///elsewhere/o.tonvel", "other");
  // The second compile is main's. Its overlays hold the open documents under the same root, keyed
  // by module path and including itself, but not the document elsewhere.
  const FakeBackend::Call& call = s.backend->compiles.at(1);
  EXPECT_EQ(call.name, "src/main.tonvel");
  EXPECT_EQ(call.text, "main text");
  EXPECT_EQ(call.context.root, std::filesystem::path("/p/x.tonvelproject"));
  const std::map<std::string, std::string> overlays = {{"src/lib.tonvel", "lib text"},
                                                       {"src/main.tonvel", "main text"}};
  EXPECT_EQ(call.context.overlays, overlays);

  // Only the last change counts; a change without text is ignored.
  const json changes = json::array({{{"text", "one"}}, {{"text", "two"}}, {{"text", "three"}}});
  // Three full-text changes in one notification compile once, with the last text.
  auto out = s.handle({{"method", "textDocument/didChange"},
                       {"params", {{"textDocument", {{"uri", "file:///elsewhere/o.tonvel"}}}, {"contentChanges", changes}}}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(s.backend->compiles.back().text, "three");
  // An empty list, a change holding only a range, and a non-array give no compile and no message.
  for (const json& bad : {json::array(), json::array({{{"range", 1}}}), json("x")}) {
    EXPECT_TRUE(s.handle({{"method", "textDocument/didChange"},
                          {"params", {{"textDocument", {{"uri", "file:///elsewhere/o.tonvel"}}}, {"contentChanges", bad}}}})
                    .empty());
  }
  // Three opens and the one good change.
  EXPECT_EQ(s.backend->compiles.size(), 4u);

  // Closing clears the marks and forgets the text.
  out = s.handle({{"method", "textDocument/didClose"}, {"params", doc("file:///elsewhere/o.tonvel")}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].dump(),
            R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[],"uri":"file:///elsewhere/o.tonvel"}})");
  // A hover on the closed document answers null, as for one never opened.
  EXPECT_TRUE(s.result("textDocument/hover", doc("file:///elsewhere/o.tonvel")).is_null());
}

TEST(Documents, PublishedDiagnostics) {
  auto backend = std::make_unique<FakeBackend>();
  // The suggestion is appended to the message after a line break.
  Diagnostic error = Diagnostic::error("S0001", Span{0, 2, 5}, "unknown name");
  error.suggestion = "did you mean `tone`?";
  // A hint is published as severity 4 and an error as 1; the third diagnostic does not appear in
  // the published list.
  backend->diagnostics = {error, Diagnostic::make(tonvel_ir::diag::Severity::Hint, "S0002", Span{0, 9, 3}, "hint"),
                          Diagnostic::error("S0003", Span{4, 0, 1}, "inside an import")};
  Session s(std::move(backend));
  // The text is "a", a four-byte character, "b", a line break and "c": 8 bytes.
  auto out = s.handle({{"method", "textDocument/didOpen"},
                       {"params", {{"textDocument", {{"uri", "untitled:1"}, {"text", "a\xF0\x9F\x8E\xB5" "b\nc"}, {"version", 4}}}}}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["params"]["diagnostics"].dump(),
            R"([{"code":"S0001","message":"unknown name\ndid you mean `tone`?","range":{"end":{"character":3,"line":0},)"
            R"("start":{"character":1,"line":0}},"severity":1,"source":"tonvel"},{"code":"S0002","message":"hint",)"
            R"("range":{"end":{"character":1,"line":1},"start":{"character":1,"line":1}},"severity":4,"source":"tonvel"}])");
  // An untitled document compiles as "main.tonvel" without a project root.
  EXPECT_EQ(s.backend->compiles.back().name, "main.tonvel");
  EXPECT_FALSE(s.backend->compiles.back().context.root);
}

TEST(Features, NotOpenDocuments) {
  Session s;
  const json params = doc("file:///nope.tonvel");
  // Each feature has its empty answer for a document that is not open, and the backend is never
  // asked.
  EXPECT_EQ(s.result("textDocument/completion", params).dump(), R"({"isIncomplete":false,"items":[]})");
  EXPECT_TRUE(s.result("textDocument/hover", params).is_null());
  EXPECT_TRUE(s.result("textDocument/definition", params).is_null());
  EXPECT_TRUE(s.result("textDocument/signatureHelp", params).is_null());
  EXPECT_EQ(s.result("textDocument/references", params), json::array());
  EXPECT_EQ(s.result("textDocument/documentSymbol", params), json::array());
  EXPECT_EQ(s.result("textDocument/formatting", params), json::array());
  EXPECT_EQ(s.result("textDocument/semanticTokens/full", params).dump(), R"({"data":[]})");
  EXPECT_TRUE(s.backend->queries.empty());
}

// A one-line list of 2.9 MB that the formatter writes with a space after
// each comma, 4.35 MB, past the 4 MiB a source may hold: no edit, and the
// editor is told why.
TEST(Features, FormattingRefusesAResultOverTheSourceLimit) {
  Session s;
  const std::string uri = "file:///t/big.tonvel";
  std::string text = "let x = [";
  for (int i = 0; i < 1'450'000; ++i) text += "1,";
  text += "1]\n";
  s.open(uri, text);
  // The reply with an empty edit list comes first, then the warning, type 2.
  const auto out = s.handle({{"id", 7}, {"method", "textDocument/formatting"}, {"params", doc(uri)}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["id"], 7);
  EXPECT_EQ(out[0]["result"], json::array());
  EXPECT_EQ(out[1]["method"], "window/showMessage");
  EXPECT_EQ(out[1]["params"]["type"], 2);
  EXPECT_EQ(out[1]["params"]["message"], kFormattedTooLarge);
}

TEST(Features, PositionsBecomeOffsets) {
  Session s;
  const std::string uri = "file:///t/a.tonvel";
  // Bytes: "a" 0, "b" 1, "\r" 2, "\n" 3, a four-byte character 4 to 7, "x" 8, "\n" 9; the text is
  // 10 bytes long.
  s.open(uri, "ab\r\n\xF0\x9F\x8E\xB5x\n");
  // A line past the last gives the text's length, 10. A negative or fractional number, or a
  // position that is not an object, gives 0.
  const std::pair<json, std::uint32_t> cases[] = {
      {{{"line", 0}, {"character", 9}}, 3},  // past the line's end: its "\n"
      {{{"line", 1}, {"character", 1}}, 8},  // between the units of the pair
      {{{"line", 1}, {"character", 2}}, 8},
      {{{"line", 9}, {"character", 0}}, 10},
      {{{"line", -1}, {"character", 1.5}}, 0},
      {{{"line", 4294967297ULL}, {"character", 0}}, 4},  // only the low 32 bits: line 1
      {json("x"), 0},
  };
  for (const auto& [position, offset] : cases) {
    s.result("textDocument/hover", doc(uri, position));
    EXPECT_EQ(s.backend->queries.back().offset, offset) << position.dump();
  }
  // With no project and no workspace, the module is the file's name alone.
  EXPECT_EQ(s.backend->queries.back().name, "a.tonvel");
}

// A found location over bytes start to end of file.
tonvel_compiler::Location found_at(std::string file, std::uint32_t start, std::uint32_t end) {
  tonvel_compiler::Location l;
  l.path = std::move(file);
  l.start = start;
  l.end = end;
  return l;
}

// An outline entry whose range is a location with no path.
tonvel_compiler::services::DocumentSymbol outline(std::string name, tonvel_semantics::resolve::DefKind kind,
                                                  std::string detail, std::uint32_t start, std::uint32_t end,
                                                  std::vector<tonvel_compiler::services::DocumentSymbol> children) {
  tonvel_compiler::services::DocumentSymbol s;
  s.name = std::move(name);
  s.kind = kind;
  s.detail = std::move(detail);
  s.range = found_at("", start, end);
  s.children = std::move(children);
  return s;
}

TEST(Features, CompletionHoverSignatureConversion) {
  auto backend = std::make_unique<FakeBackend>();
  // Three items, then the replaced byte range 1 to 2. Kind "note" becomes 21, "snippet" 15 and an
  // unknown kind 1, and an empty detail is written as null.
  backend->answers.completions = {{{"tone", "note", "d", "tone()"}, {"x", "snippet", "", "x"}, {"m", "mystery", "", ""}},
                                  1,
                                  2};
  // Bytes 0 to 2 cover "é" exactly, which is characters 0 to 1.
  backend->answers.hover = tonvel_compiler::services::Hover{"**x**", 0, 2};
  // Active parameter 1 is passed through, activeSignature is 0, and the empty documentation
  // becomes null.
  backend->answers.signature = tonvel_compiler::services::SignatureHelp{"f(a, b)", "", {{"a", ""}, {"b", ""}}, 1};
  Session s(std::move(backend));
  const std::string uri = "file:///t/a.tonvel";
  s.open(uri, "\xC3\xA9x");
  // Every proposal replaces the partial word: bytes 1 to 2, in the middle of
  // "é", start on its first character.
  const std::string replaced = R"("range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}})";
  EXPECT_EQ(s.result("textDocument/completion", doc(uri)).dump(),
            R"j({"isIncomplete":false,"items":[{"detail":"d","kind":21,"label":"tone","textEdit":{"newText":"tone()",)j" +
                replaced + R"(}},{"detail":null,"kind":15,"label":"x","textEdit":{"newText":"x",)" + replaced +
                R"(}},{"detail":null,"kind":1,"label":"m","textEdit":{"newText":"",)" + replaced + "}}]}");
  EXPECT_EQ(s.result("textDocument/hover", doc(uri)).dump(),
            R"({"contents":{"kind":"markdown","value":"**x**"},"range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}}})");
  EXPECT_EQ(s.result("textDocument/signatureHelp", doc(uri)).dump(),
            R"j({"activeParameter":1,"activeSignature":0,"signatures":[{"documentation":null,"label":"f(a, b)",)j"
            R"("parameters":[{"label":"a"},{"label":"b"}]}]})");

  // Without an answer, hover and signature help reply null.
  s.backend->answers.hover.reset();
  EXPECT_TRUE(s.result("textDocument/hover", doc(uri)).is_null());
  s.backend->answers.signature.reset();
  EXPECT_TRUE(s.result("textDocument/signatureHelp", doc(uri)).is_null());
}

TEST(Features, LocationsAndSymbols) {
  using tonvel_semantics::resolve::DefKind;
  auto backend = std::make_unique<FakeBackend>();
  // A project file that is not open, so its text comes from read_file. Offsets 4 to 5 fall after
  // two two-byte characters, giving characters 2 to 3.
  backend->files["/p/x.tonvelproject/src/disk.tonvel"] = "\xC3\xA9\xC3\xA9z";
  backend->answers.references = {found_at("src/main.tonvel", 0, 1), found_at("std.music", 0, 1),
                                 found_at("src/lib.tonvel", 1, 2), found_at("src/disk.tonvel", 4, 5)};
  backend->answers.definition = found_at("src/lib.tonvel", 1, 2);
  backend->answers.symbols = {
      outline("Song", DefKind::Composition, "d", 0, 2,
              {outline("lead", DefKind::Track, "", 1, 2, {outline("v", DefKind::Variable, "", 0, 0, {})})}),
      outline("b", DefKind::Bus, "", 0, 0, {})};
  Session s(std::move(backend));
  const std::string main = "file:///p/x.tonvelproject/src/main.tonvel";
  const std::string lib = "file:///p/x.tonvelproject/src/lib.tonvel";
  s.open(lib, "\nab");
  s.open(main, "mm");
  // std.music is no file of the project: that location is left out.
  EXPECT_EQ(s.result("textDocument/references", doc(main)).dump(),
            R"([{"range":{"end":{"character":1,"line":0},"start":{"character":0,"line":0}},"uri":")" + main + R"("},)"
            R"({"range":{"end":{"character":1,"line":1},"start":{"character":0,"line":1}},"uri":")" + lib + R"("},)"
            R"({"range":{"end":{"character":3,"line":0},"start":{"character":2,"line":0}},)"
            R"("uri":"file:///p/x.tonvelproject/src/disk.tonvel"}])");
  // A definition in another open project file maps to that file's URI.
  EXPECT_EQ(s.result("textDocument/definition", doc(main))["uri"], lib);

  // A document that is no file: only locations in itself exist.
  s.open("untitled:1", "u");
  // For the untitled document, a location in "main.tonvel", its own module name, maps back to its
  // URI; any other path gives null.
  s.backend->answers.definition = found_at("main.tonvel", 0, 1);
  EXPECT_EQ(s.result("textDocument/definition", doc("untitled:1"))["uri"], "untitled:1");
  s.backend->answers.definition = found_at("other.tonvel", 0, 1);
  EXPECT_TRUE(s.result("textDocument/definition", doc("untitled:1")).is_null());

  // The symbols request ignores the position: the backend is asked at offset 0.
  const json symbols = s.result("textDocument/documentSymbol", doc(main, {{"line", 5}, {"character", 5}}));
  EXPECT_EQ(s.backend->queries.back().offset, 0u);
  ASSERT_EQ(symbols.size(), 2u);
  // Composition is published as kind 2, Track 5, Variable 13 and Bus 19. selectionRange repeats
  // range, an empty detail is null, and no children is an empty array.
  EXPECT_EQ(symbols[0]["kind"], 2);
  EXPECT_EQ(symbols[0]["detail"], "d");
  EXPECT_EQ(symbols[0]["selectionRange"], symbols[0]["range"]);
  EXPECT_EQ(symbols[0]["children"][0]["kind"], 5);
  EXPECT_EQ(symbols[0]["children"][0]["children"][0]["kind"], 13);
  EXPECT_TRUE(symbols[0]["children"][0]["detail"].is_null());
  EXPECT_EQ(symbols[1]["kind"], 19);
  EXPECT_EQ(symbols[1]["children"], json::array());
}

}  // namespace
}  // namespace tonvel_lsp

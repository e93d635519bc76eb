// The built program driven over pipes as an editor drives it: a scripted
// session over a small project, hostile input, and the command line.

#include <gtest/gtest.h>

#include <filesystem>

#include "lsp_support.hpp"
#include "process.hpp"
#include "tonvel_compiler/services/highlight.hpp"
#include "tonvel_lsp/json_body.hpp"
#include "tonvel_lsp/uri.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_lsp {
namespace {

namespace fs = std::filesystem;
using namespace tonvel_lsp::testing;

// A project folder whose name needs escaping in a URI.
class Project {
 public:
  // The folder name holds a space and a two-byte UTF-8 sequence, so its URI must be
  // percent-escaped; src/lib is created up front so modules can be written under it.
  Project() : root_(base_ / "My S\xC3\xB3ng.tonvelproject") { fs::create_directories(root_ / "src/lib"); }
  void write(const std::string& relative, const std::string& text) const {
    tonvel_testing::write_file(root_ / relative, text);
  }
  // Built from the full path through path_to_uri, so these URIs match the form the server reports
  // back.
  std::string uri(const std::string& relative) const { return path_to_uri((root_ / relative).string()); }
  const fs::path& root() const { return root_; }

 private:
  // Declared before root_ because members are built in declaration order and root_'s initializer
  // reads base_.
  tonvel_testing::TempDir base_{"tonvel-lsp"};
  fs::path root_;
};

// Position parameters as LSP expects them: zero-based line and character, the character counted in
// UTF-16 units.
json at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

json open_params(const std::string& uri, const std::string& text) {
  return {{"textDocument", {{"uri", uri}, {"languageId", "tonvel"}, {"version", 1}, {"text", text}}}};
}

json range_of(int line0, int char0, int line1, int char1) {
  return {{"start", {{"line", line0}, {"character", char0}}}, {"end", {{"line", line1}, {"character", char1}}}};
}

// The highlighter's spans as (line, UTF-16 start, UTF-16 length, class),
// counted here independently of the server's conversions.
std::vector<std::array<std::uint32_t, 4>> expected_tokens(const std::string& text) {
  // Counts UTF-16 units in the bytes [from, to): continuation bytes (10xxxxxx) add nothing, a lead
  // byte of 0xF0 or more starts a four-byte character needing a surrogate pair and adds 2, every
  // other byte adds 1. The bytes C3 A9 F0 9F 8E B5 give 1 + 2 = 3.
  auto units = [&](std::size_t from, std::size_t to) {
    std::uint32_t n = 0;
    for (std::size_t i = from; i < to; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
    }
    return n;
  };
  std::vector<std::array<std::uint32_t, 4>> out;
  for (const auto& span : tonvel_compiler::services::highlight(text)) {
    // Searching from span.start - 1 finds the last newline before the span; a span at byte 0 is
    // handled by the next line, which puts its line start at 0.
    const std::size_t line_start = text.rfind('\n', span.start == 0 ? 0 : span.start - 1);
    const std::size_t s = span.start == 0 || line_start == std::string::npos ? 0 : line_start + 1;
    // The line number is the count of newlines before the span.
    const auto line = static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + span.start, '\n'));
    out.push_back({line, units(s, span.start), units(span.start, span.start + span.length),
                   static_cast<std::uint32_t>(span.cls)});
  }
  return out;
}

// Undoes the semantic-token delta encoding in groups of five (line delta, start, length, type,
// modifiers). The start is relative to the previous token only when the line delta is 0, otherwise
// absolute: [0,4,3,1,0, 1,2,5,2,0] decodes to (0,4,3,1) and (1,2,5,2). A trailing partial group is
// ignored, and no modifiers are expected.
std::vector<std::array<std::uint32_t, 4>> decoded_tokens(const json& data) {
  std::vector<std::array<std::uint32_t, 4>> out;
  std::uint32_t line = 0;
  std::uint32_t start = 0;
  for (std::size_t i = 0; i + 5 <= data.size(); i += 5) {
    const auto dl = data[i].get<std::uint32_t>();
    start = dl == 0 ? start + data[i + 1].get<std::uint32_t>() : data[i + 1].get<std::uint32_t>();
    line += dl;
    out.push_back({line, start, data[i + 2].get<std::uint32_t>(), data[i + 3].get<std::uint32_t>()});
    EXPECT_EQ(data[i + 4], 0);
  }
  return out;
}

const std::string kUtil = "// tones\nconst tone = 3\nfn twice(x: Number) {\n    return x * 2\n}\n";
// "tome" stands after a two-byte and a four-byte character: byte 19, UTF-16
// unit 16.
const std::string kBroken = "import lib.util\nlet s = [\"\xC3\xA9\xF0\x9F\x8E\xB5\", tome]\n";
const std::string kFixed =
    "import lib.util\nlet s = [\"\xC3\xA9\xF0\x9F\x8E\xB5\", tone]\nlet d = twice(tone)\n";

TEST(Session, ScriptedEditorSession) {
  Project project;
  project.write("src/lib/util.tonvel", kUtil);
  const std::string main = project.uri("src/main.tonvel");
  const std::string util = project.uri("src/lib/util.tonvel");
  // The space becomes %20 and each byte of the two-byte sequence is escaped.
  ASSERT_NE(main.find("My%20S%C3%B3ng.tonvelproject"), std::string::npos);

  ServerProcess server;
  // The project root lets `import lib.util` be found as src/lib/util.tonvel on disk.
  server.send(request(1, "initialize", {{"processId", nullptr}, {"rootUri", path_to_uri(project.root().string())},
                                        {"capabilities", json::object()}}));
  json init = server.next();
  EXPECT_EQ(init["id"], 1);
  EXPECT_EQ(init["result"]["serverInfo"]["name"], "tonvel-lsp");
  // The notification has no answer, so the next message read is the diagnostics for the opened
  // file.
  server.send(notify("initialized"));

  // Diagnostics with exact ranges in UTF-16 units.
  server.send(notify("textDocument/didOpen", open_params(main, kBroken)));
  json published = server.next();
  EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(published["params"]["uri"], main);
  const json& diagnostics = published["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  // In bytes tome would start at 19, but the range counts UTF-16 units: 10 ASCII characters, 1
  // unit for the two-byte character, 2 for the four-byte one, then the quote, comma and space give
  // 16.
  EXPECT_EQ(diagnostics[0]["range"], range_of(1, 16, 1, 20));
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  EXPECT_EQ(diagnostics[0]["source"], "tonvel");
  EXPECT_EQ(diagnostics[0]["code"], "S2001");
  EXPECT_EQ(diagnostics[0]["message"], "unknown name 'tome'\ndid you mean 'tone'?");

  // The fix arrives split across many reads.
  const json change = {{"textDocument", {{"uri", main}, {"version", 2}}},
                       {"contentChanges", json::array({{{"text", "stale"}}, {{"text", kFixed}}})}};
  // The two full-text changes apply in order, so only kFixed remains; the empty diagnostics show
  // that "stale" was replaced and that the pieces were joined back into one message.
  server.send_slowly(notify("textDocument/didChange", change), 7);
  published = server.next();
  EXPECT_EQ(published["params"]["diagnostics"], json::array()) << published.dump();

  // Three requests in one write, answered in order.
  server.send(request(2, "textDocument/completion", at(main, 2, 10)) + request(3, "textDocument/hover", at(main, 1, 17)) +
              request(4, "textDocument/signatureHelp", at(main, 2, 14)));
  // Answers are read in the order the requests were written, and each is then checked by its id.
  const json completion = server.next();
  const json hover = server.next();
  const json signature = server.next();
  EXPECT_EQ(completion["id"], 2);
  EXPECT_EQ(completion["result"]["isIncomplete"], false);
  bool twice_offered = false;
  for (const json& item : completion["result"]["items"]) {
    if (item["label"] == "twice") {
      twice_offered = true;
      // The cursor at 10 stands after the "tw" typed from column 8, so the edit replaces exactly
      // that prefix; kind 3 is the LSP Function kind.
      EXPECT_EQ(item["textEdit"]["range"], range_of(2, 8, 2, 10));
      EXPECT_EQ(item["kind"], 3);
    }
  }
  EXPECT_TRUE(twice_offered) << completion.dump();
  EXPECT_EQ(hover["id"], 3);
  // Character 17 lies inside tone (16..20); the hover range covers the whole name.
  EXPECT_EQ(hover["result"]["range"], range_of(1, 16, 1, 20)) << hover.dump();
  EXPECT_EQ(hover["result"]["contents"]["kind"], "markdown");
  EXPECT_EQ(signature["id"], 4);
  ASSERT_EQ(signature["result"]["signatures"].size(), 1u) << signature.dump();
  EXPECT_NE(signature["result"]["signatures"][0]["label"].get<std::string>().find("twice"), std::string::npos);
  // Character 14 is just after the opening parenthesis of twice(, so the first parameter is
  // active.
  EXPECT_EQ(signature["result"]["activeParameter"], 0);
  EXPECT_EQ(signature["result"]["activeSignature"], 0);

  // Definition in the imported module, which is not open: read from disk.
  server.send(request(5, "textDocument/definition", at(main, 1, 17)));
  // The name in `const tone = 3` in the module that was written to disk but never opened.
  const json definition = server.next();
  EXPECT_EQ(definition["result"]["uri"], util) << definition.dump();
  EXPECT_EQ(definition["result"]["range"], range_of(1, 6, 1, 10));

  // Character 15 is inside tone in twice(tone); the exact list, declaration first, is expected.
  server.send(request(6, "textDocument/references", at(main, 2, 15)));
  const json references = server.next()["result"];
  const json expected_references = json::array({
      {{"uri", util}, {"range", range_of(1, 6, 1, 10)}},
      {{"uri", main}, {"range", range_of(1, 16, 1, 20)}},
      {{"uri", main}, {"range", range_of(2, 14, 2, 18)}},
  });
  EXPECT_EQ(references, expected_references);

  // Only the two declarations of main are listed, not its import.
  server.send(request(7, "textDocument/documentSymbol", at(main, 0, 0)));
  const json symbols = server.next()["result"];
  std::vector<std::string> names;
  for (const json& s : symbols) names.push_back(s["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"s", "d"})) << symbols.dump();

  // Formatting: a whole-document edit, or nothing when already canonical.
  const std::string ugly_uri = project.uri("src/ugly.tonvel");
  server.send(notify("textDocument/didOpen", open_params(ugly_uri, "let   x =  1")));
  // Discards the diagnostics published for the newly opened document.
  server.next();
  server.send(request(8, "textDocument/formatting", {{"textDocument", {{"uri", ugly_uri}}}, {"options", {{"tabSize", 2}}}}));
  // The single edit replaces the whole line "let   x =  1", 12 characters ending at 0,12, and the
  // new text ends in a newline.
  EXPECT_EQ(server.next()["result"],
            json::array({{{"newText", "let x = 1\n"}, {"range", range_of(0, 0, 0, 12)}}}));
  server.send(request(9, "textDocument/formatting", {{"textDocument", {{"uri", main}}}}));
  // main is already canonical, so no edit comes back even without options.
  EXPECT_EQ(server.next()["result"], json::array());

  server.send(request(10, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", main}}}}));
  const json tokens = server.next()["result"]["data"];
  // The expected tokens come from the highlighter, with UTF-16 columns counted here, so both the
  // unit conversion and the delta encoding are checked.
  EXPECT_EQ(decoded_tokens(tokens), expected_tokens(kFixed));

  server.send(request(11, "shutdown"));
  // Compared byte for byte, so the key order and the explicit null result are fixed.
  EXPECT_EQ(server.next_body(), R"({"id":11,"jsonrpc":"2.0","result":null})");
  server.send(notify("exit"));
  // Exit after shutdown ends with status 0.
  EXPECT_EQ(server.wait(), 0);
}

TEST(Session, ExitCodes) {
  {
    ServerProcess server;
    server.send(notify("exit"));
    // Exit without a prior shutdown ends with status 1.
    EXPECT_EQ(server.wait(), 1);
  }
  {
    ServerProcess server;
    server.send(request(1, "shutdown"));
    server.next();
    // Input ends after shutdown: status 0.
    EXPECT_EQ(server.finish(), 0);
  }
  {
    ServerProcess server;
    // Input ends with no shutdown at all: status 1.
    EXPECT_EQ(server.finish(), 1);
  }
}

TEST(Session, BrokenFramingStopsWithNothingWritten) {
  const std::pair<const char*, std::string> cases[] = {
      {"missing Content-Length", "Content-Type: x\r\n\r\n{}"},
      {"non-numeric Content-Length", "Content-Length: twelve\r\n\r\n{}"},
      {"header not UTF-8", "X-\xFF: 1\r\nContent-Length: 2\r\n\r\n{}"},
      // Without the limit the end of input would end this header block as a
      // normal end (exit 0 after shutdown).
      {"header line over 4 KiB", std::string(5000, 'x')},
  };
  // Shutdown is answered first, so exit status 1 can come only from the broken framing, and the
  // empty rest shows that nothing is written in reply to it.
  for (const auto& [name, input] : cases) {
    ServerProcess server;
    server.send(request(1, "shutdown"));
    EXPECT_EQ(server.next()["id"], 1) << name;
    server.send(input);
    std::vector<std::string> rest;
    EXPECT_EQ(server.finish(&rest), 1) << name;
    EXPECT_TRUE(rest.empty()) << name;
  }
}

TEST(Session, HugeLengthStopsWithoutWaitingForTheBody) {
  ServerProcess server;
  // 2147483648 is one past the largest 32-bit signed value.
  server.send("Content-Length: 2147483648\r\n\r\n{");
  // The input stays open: the server must stop on the header alone.
  EXPECT_EQ(server.wait(), 1);
}

TEST(Session, TruncatedBody) {
  ServerProcess server;
  // The header promises 100 bytes but only 8 arrive before input ends: status 1 and no output.
  server.send("Content-Length: 100\r\n\r\n{\"id\":1,");
  std::vector<std::string> rest;
  EXPECT_EQ(server.finish(&rest), 1);
  EXPECT_TRUE(rest.empty());
}

TEST(Session, HostileMessagesAreAnsweredOrIgnoredAndServingGoesOn) {
  ServerProcess server;
  const std::string uri = "file:///nowhere/pair.tonvel";
  // Requests before initialize work; nothing here needs a workspace.
  server.send("Content-Length: 9\r\n\r\n{\"id\":1,]");
  // Nested exactly kMaxJsonDepth deep: valid JSON but no request, so nothing is answered.
  server.send(framed(json::parse(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'))));
  // 100000 levels far exceed the depth limit; the length 200000 matches the body, so framing stays
  // in step.
  server.send("Content-Length: 200000\r\n\r\n" + std::string(100000, '[') + std::string(100000, ']'));
  server.send(request(2, "workspace/symbol") + notify("workspace/didChangeConfiguration"));
  // The first output is the -32601 error for id 2, which shows that the three messages before it
  // got no answer and that the configuration notification got none either.
  EXPECT_EQ(server.next_body(),
            R"({"error":{"code":-32601,"message":"method not found: workspace/symbol"},"id":2,"jsonrpc":"2.0"})");

  // Positions past the end of a line and of the document, and between the
  // two units of a surrogate pair.
  server.send(notify("textDocument/didOpen", open_params(uri, "let a = \"\xF0\x9F\x8E\xB5\"\nlet b = a\n")));
  // Discards the diagnostics for the opened file.
  server.next();
  const std::pair<int, int> positions[] = {{0, 500}, {90, 3}, {0, 10}, {1, 99999}};
  int id = 10;
  for (const auto& [line, character] : positions) {
    server.send(request(id, "textDocument/hover", at(uri, line, character)) +
                request(id + 1, "textDocument/completion", at(uri, line, character)) +
                request(id + 2, "textDocument/definition", at(uri, line, character)));
    for (int k = 0; k < 3; ++k) {
      const json answer = server.next();
      EXPECT_EQ(answer["id"], id + k);
      // An out-of-range position still gets a result, never an error.
      EXPECT_FALSE(answer.contains("error")) << answer.dump();
    }
    id += 3;
  }
  // Hover on the use of `a` still works after all that.
  server.send(request(99, "textDocument/definition", at(uri, 1, 8)));
  // `a` in "let b = a" leads to its declaration at 0,4..0,5.
  EXPECT_EQ(server.next()["result"], (json{{"uri", uri}, {"range", range_of(0, 4, 0, 5)}}));
  server.send(request(100, "shutdown"));
  server.next();
  // Status 0 because shutdown came before the end of input.
  EXPECT_EQ(server.finish(), 0);
}

TEST(Session, CommandLine) {
  {
    // The unknown option does not stop --version from printing and exiting 0.
    ServerProcess server({"--foo", "--version"});
    // The version line is not a frame: read it raw.
    EXPECT_EQ(server.raw_output(), "tonvel-lsp 0.1.0 (language 0.1)\n");
    EXPECT_EQ(server.wait(), 0);
  }
  {
    // An unknown option alone is ignored and the server serves as usual.
    ServerProcess server({"--foo"});
    server.send(request(1, "shutdown"));
    EXPECT_EQ(server.next()["id"], 1);
    EXPECT_EQ(server.finish(), 0);
  }
}

}  // namespace
}  // namespace tonvel_lsp

// What a person typing waits for: the time from a didChange of a 5,000-line
// document (which imports four modules of a project on disk) to its
// published diagnostics, and the round trip of a completion request right
// after. One iteration is one edit; the median and 95th percentile of 200
// edits are the counters (milliseconds, wall clock, whole process). And the
// round trip of the semantic tokens of a document of one very long line (a
// list of 20,000 elements; 100,000 nested parentheses), which the server
// must answer without walking the line once per token.

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/generated_sources.hpp"
#include "lsp_support.hpp"
#include "process.hpp"
#include "tonvel_lsp/uri.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tonvel_lsp::testing::json;

constexpr int kEdits = 200;

// The four-module project with its entry grown past 5,000 lines by a fifth
// module's worth of definitions placed in the entry itself.
struct ProjectOnDisk {
  fs::path base;
  std::string entry_uri;
  std::string entry;
  std::uint32_t lines = 0;

  ProjectOnDisk() {
    std::string tmpl = (fs::temp_directory_path() / "tonvel-lsp-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
    base = tmpl;
    const fs::path root = base / "edit.tonvelproject";
    fs::create_directories(root);
    tonvel_bench::Project project = tonvel_bench::thousand_line_project();
    for (const auto& [name, text] : project.loader.modules) std::ofstream(root / (name + ".tonvel")) << text;
    const std::size_t body = project.entry.find("composition");
    entry = project.entry.substr(0, body) + tonvel_bench::project_module(9, 495) + project.entry.substr(body);
    lines = static_cast<std::uint32_t>(std::count(entry.begin(), entry.end(), '\n'));
    entry_uri = tonvel_lsp::path_to_uri((root / "main.tonvel").string());
  }
  ~ProjectOnDisk() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(at, samples.size() - 1)];
}

void BM_EditToDiagnosticsAndCompletion(benchmark::State& state) {
  const ProjectOnDisk project;
  tonvel_lsp::testing::ServerProcess server;
  using tonvel_lsp::testing::notify;
  using tonvel_lsp::testing::request;
  server.send(request(0, "initialize", {{"rootUri", tonvel_lsp::path_to_uri(project.base.string())}}));
  server.next();
  server.send(notify("textDocument/didOpen",
                     {{"textDocument", {{"uri", project.entry_uri}, {"version", 1}, {"text", project.entry}}}}));
  server.next();

  // Each edit changes one constant near the top; the completion is asked
  // inside a call in the composition at the end.
  const std::string edited_line = "const m9_base0 = 0\n";
  const std::size_t edit_at = project.entry.find(edited_line);
  const std::string call = "        m3_motif2(C4)\n";
  const std::size_t call_at = project.entry.find(call);
  const auto call_line = static_cast<int>(std::count(project.entry.begin(), project.entry.begin() + call_at, '\n'));
  const json completion_at = {{"textDocument", {{"uri", project.entry_uri}}},
                              {"position", {{"line", call_line}, {"character", 12}}}};

  std::vector<double> diagnostics_ms;
  std::vector<double> completion_ms;
  std::size_t items = 0;
  int edit = 0;
  for (auto _ : state) {
    ++edit;
    std::string text = project.entry;
    text.replace(edit_at, edited_line.size(), fmt::format("const m9_base0 = {}\n", edit % 12));
    const std::string change = notify(
        "textDocument/didChange", {{"textDocument", {{"uri", project.entry_uri}, {"version", edit + 1}}},
                                   {"contentChanges", json::array({{{"text", std::move(text)}}})}});
    Clock::time_point start = Clock::now();
    server.send(change);
    const json published = server.next();
    diagnostics_ms.push_back(ms_since(start));
    if (published["method"] != "textDocument/publishDiagnostics") state.SkipWithError("no diagnostics");

    const std::string ask = request(edit, "textDocument/completion", completion_at);
    start = Clock::now();
    server.send(ask);
    const json answer = server.next();
    completion_ms.push_back(ms_since(start));
    items = answer["result"]["items"].size();
    state.SetIterationTime((diagnostics_ms.back() + completion_ms.back()) / 1000.0);
  }
  server.send(request(kEdits + 1, "shutdown"));
  server.next();
  server.send(notify("exit"));
  server.wait();

  state.counters["lines"] = project.lines;
  state.counters["items"] = static_cast<double>(items);
  state.counters["diag_p50_ms"] = percentile(diagnostics_ms, 0.5);
  state.counters["diag_p95_ms"] = percentile(diagnostics_ms, 0.95);
  state.counters["complete_p50_ms"] = percentile(completion_ms, 0.5);
  state.counters["complete_p95_ms"] = percentile(completion_ms, 0.95);
}
BENCHMARK(BM_EditToDiagnosticsAndCompletion)->Iterations(kEdits)->UseManualTime()->Unit(benchmark::kMillisecond);

// One document of one line, opened; each iteration asks for its semantic
// tokens and waits until the whole answer has arrived (reading its JSON is
// the editor's work and is left out).
void semantic_tokens_of(benchmark::State& state, const std::string& text) {
  using tonvel_lsp::testing::notify;
  using tonvel_lsp::testing::request;
  tonvel_lsp::testing::ServerProcess server;
  const std::string uri = "file:///bench/line.tonvel";
  server.send(notify("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}}));
  server.next();
  const std::string ask = request(1, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}});
  std::string body;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    server.send(ask);
    body = server.next_body().value_or("");
    state.SetIterationTime(ms_since(start) / 1000.0);
  }
  const std::size_t tokens = json::parse(body)["result"]["data"].size() / 5;
  server.send(notify("exit"));
  server.wait();
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["line_bytes"] = static_cast<double>(text.size());
}

void BM_SemanticTokensOneLineList(benchmark::State& state) {
  std::string text = "let x = [";
  for (int64_t i = 0; i < state.range(0); ++i) text += i == 0 ? "1" : ", 1";
  semantic_tokens_of(state, text + "]");
}
BENCHMARK(BM_SemanticTokensOneLineList)->Arg(20'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SemanticTokensNestedParentheses(benchmark::State& state) {
  const auto depth = static_cast<std::size_t>(state.range(0));
  semantic_tokens_of(state, "let x = " + std::string(depth, '(') + "1" + std::string(depth, ')'));
}
BENCHMARK(BM_SemanticTokensNestedParentheses)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Whole compiles through the session: a project of about a thousand lines
// compiled cold (a new session each time, so every file is parsed), warm (an
// unchanged re-compile served by the output cache), and after an edit of one
// imported module (only that file re-parsed); and a composition of 999,936
// notes compiled to its program and mixing graph.

#include <benchmark/benchmark.h>

#include <string>

#include "common/generated_sources.hpp"
#include "tonvel_compiler/compiler.hpp"
#include "tonvel_compiler/registry.hpp"

namespace {

using tonvel_compiler::CompileOptions;
using tonvel_compiler::CompileOutput;
using tonvel_compiler::Compiler;

bool check(benchmark::State& state, const CompileOutput& out) {
  if (out.program && out.graph) return true;
  state.SkipWithError(out.diagnostics && !out.diagnostics->empty()
                          ? out.diagnostics->front().message.c_str()
                          : "no program");
  return false;
}

void report(benchmark::State& state, const CompileOutput& out, std::uint32_t lines) {
  state.counters["lines"] = lines;
  state.counters["files"] = out.files;
  state.counters["cached_files"] = out.cached_files;
  state.counters["notes"] = static_cast<double>(out.events);
}

void BM_ProjectCold(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  tonvel_compiler::registry();  // built once per process, outside the timing
  CompileOutput out;
  for (auto _ : state) {
    Compiler compiler;
    out = compiler.compile("main.tonvel", project.entry, project.loader, CompileOptions{});
    if (!check(state, out)) break;
  }
  report(state, out, project.lines);
}
BENCHMARK(BM_ProjectCold)->Unit(benchmark::kMillisecond);

void BM_ProjectWarm(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  Compiler compiler;
  CompileOutput out = compiler.compile("main.tonvel", project.entry, project.loader, CompileOptions{});
  if (!check(state, out)) return;
  for (auto _ : state) {
    out = compiler.compile("main.tonvel", project.entry, project.loader, CompileOptions{});
    if (!out.cache_hit) state.SkipWithError("the re-compile missed the output cache");
  }
  report(state, out, project.lines);
}
BENCHMARK(BM_ProjectWarm)->Unit(benchmark::kMicrosecond);

// Each turn edits the first module (a comment naming the turn), so the
// output cache misses and only that module is parsed again.
void BM_ProjectOneModuleEdited(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  const std::string original = project.loader.modules["lib0"];
  Compiler compiler;
  CompileOutput out = compiler.compile("main.tonvel", project.entry, project.loader, CompileOptions{});
  if (!check(state, out)) return;
  std::uint64_t turn = 0;
  for (auto _ : state) {
    project.loader.modules["lib0"] = "// edit " + std::to_string(++turn) + "\n" + original;
    out = compiler.compile("main.tonvel", project.entry, project.loader, CompileOptions{});
    if (!check(state, out)) break;
  }
  report(state, out, project.lines);
}
BENCHMARK(BM_ProjectOneModuleEdited)->Unit(benchmark::kMillisecond);

void BM_MillionNoteCompile(benchmark::State& state) {
  const std::string source = tonvel_bench::million_note_composition();
  tonvel_bench::MapLoader loader;
  tonvel_compiler::registry();
  CompileOutput out;
  for (auto _ : state) {
    Compiler compiler;
    out = compiler.compile("million.tonvel", source, loader, CompileOptions{});
    if (!check(state, out)) break;
  }
  report(state, out, 0);
  state.counters["sema_ms"] = out.sema_us / 1000.0;
  state.counters["graph_ms"] = out.graph_us / 1000.0;
}
BENCHMARK(BM_MillionNoteCompile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

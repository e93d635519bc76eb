// The compile through the flat interface against the same compile through
// the C++ driver: the difference is the export's own work (the copies of the
// compile adapter, the graph, the result document with its timeline). Run
// for the project of about a thousand lines, cold (a new session each time)
// and warm (an unchanged re-compile), and for the composition of 999,936
// notes, whose result document is large; its size is reported in bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/generated_sources.hpp"
#include "tonvel_compiler/compiler.hpp"
#include "tonvel_compiler/registry.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/timeline/timeline_json.hpp"
#include "tonvel_ffi/tonvel.h"

namespace {

// The generated modules as the editor's unsaved texts of a project at the
// top folder, where the main module main.tonvel finds lib0 as lib0.tonvel.
TonvelCompiler* session_with(const tonvel_bench::Project& project) {
  TonvelCompiler* session = tonvel_compiler_new();
  for (const auto& [name, text] : project.loader.modules) {
    tonvel_compiler_set_overlay(session, (name + ".tonvel").c_str(), text.c_str());
  }
  return session;
}

// Compiles through the export; false (and the benchmark skipped) unless the
// answer is a success.
bool compile_export(benchmark::State& state, TonvelCompiler* session, const std::string& source,
                    std::size_t& answer_bytes) {
  char* answer = tonvel_compiler_compile(session, "main.tonvel", source.c_str(), nullptr);
  answer_bytes = std::strlen(answer);
  const bool ok = std::strstr(answer, "\"ok\":true,\"stats\"") != nullptr;
  if (!ok) state.SkipWithError(std::string(answer, std::min<std::size_t>(answer_bytes, 300)).c_str());
  tonvel_string_free(answer);
  return ok;
}

bool compile_driver(benchmark::State& state, tonvel_compiler::Compiler& compiler, const std::string& source,
                    tonvel_semantics::modules::SourceLoader& loader) {
  tonvel_compiler::CompileOptions options;
  options.limits = tonvel_driver::kCompileLimits;
  tonvel_compiler::CompileOutput out = compiler.compile("main.tonvel", source, loader, options);
  if (out.program && out.graph) return true;
  state.SkipWithError("the driver's compile failed");
  return false;
}

void BM_ProjectColdExport(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  tonvel_compiler::registry();  // built once per process, outside the timing
  std::size_t bytes = 0;
  for (auto _ : state) {
    TonvelCompiler* session = session_with(project);
    const bool ok = compile_export(state, session, project.entry, bytes);
    tonvel_compiler_free(session);
    if (!ok) break;
  }
  state.counters["lines"] = project.lines;
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectColdExport)->Unit(benchmark::kMillisecond);

void BM_ProjectColdDriver(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  tonvel_compiler::registry();
  for (auto _ : state) {
    tonvel_compiler::Compiler compiler;
    if (!compile_driver(state, compiler, project.entry, project.loader)) break;
  }
  state.counters["lines"] = project.lines;
}
BENCHMARK(BM_ProjectColdDriver)->Unit(benchmark::kMillisecond);

void BM_ProjectWarmExport(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  TonvelCompiler* session = session_with(project);
  std::size_t bytes = 0;
  if (compile_export(state, session, project.entry, bytes)) {
    for (auto _ : state) {
      if (!compile_export(state, session, project.entry, bytes)) break;
    }
  }
  tonvel_compiler_free(session);
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProjectWarmExport)->Unit(benchmark::kMicrosecond);

void BM_ProjectWarmDriver(benchmark::State& state) {
  tonvel_bench::Project project = tonvel_bench::thousand_line_project();
  tonvel_compiler::Compiler compiler;
  if (!compile_driver(state, compiler, project.entry, project.loader)) return;
  for (auto _ : state) {
    if (!compile_driver(state, compiler, project.entry, project.loader)) break;
  }
}
BENCHMARK(BM_ProjectWarmDriver)->Unit(benchmark::kMicrosecond);

// A new session each time: the compile, the graph and the whole document.
void BM_MillionNotesExport(benchmark::State& state) {
  const std::string source = tonvel_bench::million_note_composition();
  tonvel_compiler::registry();
  std::size_t bytes = 0;
  for (auto _ : state) {
    TonvelCompiler* session = tonvel_compiler_new();
    const bool ok = compile_export(state, session, source, bytes);
    tonvel_compiler_free(session);
    if (!ok) break;
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MillionNotesExport)->Unit(benchmark::kSecond)->Iterations(2);

void BM_MillionNotesDriver(benchmark::State& state) {
  const std::string source = tonvel_bench::million_note_composition();
  tonvel_bench::MapLoader loader;
  tonvel_compiler::registry();
  for (auto _ : state) {
    tonvel_compiler::Compiler compiler;
    if (!compile_driver(state, compiler, source, loader)) break;
  }
}
BENCHMARK(BM_MillionNotesDriver)->Unit(benchmark::kSecond)->Iterations(2);

// The timeline document alone, written from a compiled program.
void BM_MillionNotesTimeline(benchmark::State& state) {
  const std::string source = tonvel_bench::million_note_composition();
  tonvel_bench::MapLoader loader;
  tonvel_compiler::Compiler compiler;
  tonvel_compiler::CompileOptions options;
  options.limits = tonvel_driver::kCompileLimits;
  tonvel_compiler::CompileOutput out = compiler.compile("main.tonvel", source, loader, options);
  if (!out.program) {
    state.SkipWithError("the composition did not compile");
    return;
  }
  const tonvel_driver::SourceList sources{{"main.tonvel", source}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string document =
        tonvel_driver::timeline::timeline_json(*out.program, tonvel_driver::timeline::source_list_names(sources));
    bytes = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  state.counters["notes"] = static_cast<double>(out.events);
  state.counters["document_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MillionNotesTimeline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Editor queries on a 5,000-line file that imports four modules, as the
// whole answer time a user waits for. A query keeps the parsed files and the
// symbol index of the texts it last saw: the plain figures are a repeated
// query (the cursor moved, nothing was typed), the "AfterEdit" ones a query
// after each keystroke in the entry file or in an imported module, and
// BM_IndexFresh the first query of a session. The loading runs on the worker
// thread, so the CPU column counts the whole process and the time column is
// wall-clock.
// Highlighting is measured at several sizes to show it grows linearly.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "common/generated_sources.hpp"
#include "tonvel_compiler/services/highlight.hpp"
#include "tonvel_compiler/services/services.hpp"

namespace {

using tonvel_compiler::services::Services;

// The four-module project of the compile benchmarks, with an entry file
// grown to `lines` lines: its own functions and patterns first, then a
// composition whose tracks call them.
struct EditedFile {
  tonvel_bench::Project project;
  std::uint32_t entry_lines = 0;
};

EditedFile edited_file(std::uint32_t lines) {
  EditedFile f;
  f.project = tonvel_bench::thousand_line_project();
  std::string& e = f.project.entry;
  // Ten lines per group of the module generator, and a track of 12 lines.
  const std::uint32_t groups = lines * 4 / 50;
  e += tonvel_bench::project_module(9, static_cast<int>(groups));
  auto count = [&] { return static_cast<std::uint32_t>(std::count(e.begin(), e.end(), '\n')); };
  e += "composition \"Edited\" {\n    tempo 96bpm\n    key D minor\n";
  for (std::uint32_t t = 0; count() + 14 < lines; ++t) {
    fmt::format_to(std::back_inserter(e),
                   "    instrument part{0}: synth {{\n"
                   "        default velocity 0.7\n"
                   "        m9_motif{1}(D4)\n"
                   "        play [D4, F4, A4] duration 1/4\n"
                   "        play C5 staccato\n"
                   "        rest 1/8\n"
                   "        let shift{0} = m9_shift{1}({1})\n"
                   "        play D4 + shift{0} * 1st duration 1/8\n"
                   "        effects {{\n"
                   "            reverb(mix: 0.2)\n"
                   "        }}\n"
                   "    }}\n",
                   t, t % groups);
  }
  e += "    instrument last: synth {\n        play D4\n        \n    }\n}\n";
  while (count() < lines) e += "// end\n";
  f.entry_lines = count();
  return f;
}

const EditedFile& five_thousand() {
  static const EditedFile f = edited_file(5000);
  return f;
}

// Runs one query at a fixed offset of the edited file per iteration.
template <typename Query>
void run_query(benchmark::State& state, std::uint32_t at, Query query) {
  const EditedFile& f = five_thousand();
  Services services;
  auto loader = f.project.loader;
  for (auto _ : state) {
    auto answer = query(services, f.project.entry, at, loader);
    benchmark::DoNotOptimize(answer);
  }
  state.counters["lines"] = f.entry_lines;
}

std::uint32_t offset_after(std::string_view needle, std::uint32_t into) {
  return static_cast<std::uint32_t>(five_thousand().project.entry.rfind(needle) + into);
}

// The empty line of the last track: a statement start in a track.
void BM_Completion(benchmark::State& state) {
  run_query(state, offset_after("        \n", 8), [](auto& s, auto& text, auto at, auto& loader) {
    return s.completions("main.tonvel", text, at, loader);
  });
}
BENCHMARK(BM_Completion)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// An expression position near the end: every visible definition is offered.
void BM_CompletionExpression(benchmark::State& state) {
  run_query(state, offset_after("m9_shift", 3), [](auto& s, auto& text, auto at, auto& loader) {
    return s.completions("main.tonvel", text, at, loader);
  });
}
BENCHMARK(BM_CompletionExpression)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A use near the end of the file, defined at its start.
void BM_Hover(benchmark::State& state) {
  run_query(state, offset_after("m9_shift", 2), [](auto& s, auto& text, auto at, auto& loader) {
    return s.hover("main.tonvel", text, at, loader);
  });
}
BENCHMARK(BM_Hover)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_SignatureHelp(benchmark::State& state) {
  run_query(state, offset_after("mix: 0.2", 5), [](auto& s, auto& text, auto at, auto& loader) {
    return s.signature_help("main.tonvel", text, at, loader);
  });
}
BENCHMARK(BM_SignatureHelp)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The shared first step alone: loading the modules and finding the kept
// parses and index still valid.
void BM_Index(benchmark::State& state) {
  run_query(state, 0, [](auto& s, auto& text, auto, auto& loader) {
    return s.index("main.tonvel", text, loader);
  });
}
BENCHMARK(BM_Index)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Loading, parsing and indexing everything, as the first query does.
void BM_IndexFresh(benchmark::State& state) {
  const EditedFile& f = five_thousand();
  auto loader = f.project.loader;
  for (auto _ : state) {
    Services services;
    auto indexed = services.index("main.tonvel", f.project.entry, loader);
    benchmark::DoNotOptimize(indexed);
  }
}
BENCHMARK(BM_IndexFresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Hover after each keystroke in the entry file: a comment at its end grows
// by a digit, so every query parses a text it has not seen and reindexes.
void BM_HoverAfterEditEntry(benchmark::State& state) {
  const EditedFile& f = five_thousand();
  const std::uint32_t at = offset_after("m9_shift", 2);
  Services services;
  auto loader = f.project.loader;
  std::string text = f.project.entry + "// ";
  for (auto _ : state) {
    text += '1';
    auto answer = services.hover("main.tonvel", text, at, loader);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_HoverAfterEditEntry)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same for a keystroke in an imported module: only that module is
// parsed again, then the symbols are reindexed.
void BM_HoverAfterEditModule(benchmark::State& state) {
  const EditedFile& f = five_thousand();
  const std::uint32_t at = offset_after("m9_shift", 2);
  Services services;
  auto loader = f.project.loader;
  loader.modules["lib2"] += "// ";
  for (auto _ : state) {
    loader.modules["lib2"] += '1';
    auto answer = services.hover("main.tonvel", f.project.entry, at, loader);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_HoverAfterEditModule)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Parsing the edited file alone: the main part of a query after an edit
// of it.
void BM_ParseEntry(benchmark::State& state) {
  const std::string& text = five_thousand().project.entry;
  for (auto _ : state) {
    auto parsed = tonvel_parser::parser::parse(text, 0);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_ParseEntry)->Unit(benchmark::kMillisecond);

// Highlighting at 1,250 to 20,000 lines; the fitted complexity should be
// O(N) in the text's bytes.
void BM_Highlight(benchmark::State& state) {
  const EditedFile f = edited_file(static_cast<std::uint32_t>(state.range(0)));
  const std::string& text = f.project.entry;
  for (auto _ : state) {
    auto spans = tonvel_compiler::services::highlight(text);
    benchmark::DoNotOptimize(spans);
  }
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Highlight)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

// End to end from source text to Program: parsing the entry file and the
// standard modules, then running a composition of 999,936 notes, within the
// default limits (a million notes, ten million steps).
//
// Besides the time, the peak memory per note: the growth of the process's
// resident memory from just before the first run to its high-water mark
// after the last, divided by the notes of one run. Every run frees what it
// built before the next starts, so the high-water mark is that of the
// costliest run (the first, whose pages are all fresh).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/generated_sources.hpp"
#include "common/peak_memory.hpp"
#include "tonvel_compiler/registry.hpp"
#include "tonvel_semantics/analyze.hpp"

namespace {

using namespace tonvel_semantics;

void BM_MillionNoteComposition(benchmark::State& state) {
  const std::string source = tonvel_bench::million_note_composition();
  // The registry is process-wide and built once; keep its construction out
  // of the timing.
  const tonvel_ir::registry::Registry& registry = tonvel_compiler::registry();
  tonvel_bench::MapLoader loader;
  std::uint64_t notes = 0;
  std::uint64_t steps = 0;
  const std::int64_t resident_before = tonvel_bench::own_rss_bytes();
  for (auto _ : state) {
    const modules::ModuleSet set = modules::load_modules("million.tonvel", source, loader, 16);
    Analysis result = analyze(set, registry, std::nullopt, Limits{});
    if (!result.program) {
      state.SkipWithError(result.diagnostics.empty() ? "no program"
                                                     : result.diagnostics.front().message.c_str());
      break;
    }
    notes = result.program->stats.notes;
    steps = result.steps;
    benchmark::DoNotOptimize(result);
  }
  state.counters["notes"] = static_cast<double>(notes);
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["notes_per_second"] =
      benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kIsIterationInvariantRate);
  if (notes > 0) {
    state.counters["peak_bytes_per_note"] =
        static_cast<double>(tonvel_bench::own_peak_rss_bytes() - resident_before) /
        static_cast<double>(notes);
  }
}
BENCHMARK(BM_MillionNoteComposition)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

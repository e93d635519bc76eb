// Evaluation speed: a function loop that uses exactly the default step limit
// (10,000,000 steps), reported as steps per second.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "tonvel_semantics/analyze.hpp"
#include "tonvel_semantics/modules.hpp"

namespace {

using namespace tonvel_semantics;

class NoModules : public modules::SourceLoader {
 public:
  std::optional<std::string> load(std::string_view) override { return std::nullopt; }
};

// One call (1 step) runs 3 statements (3 steps); each turn of the loop is one
// step plus one for its statement: 1 + 3 + 2 × 4999998 = 10,000,000 steps.
constexpr const char* kSource =
    "fn spin(n) {\n"
    "    let i = 0\n"
    "    repeat n {\n"
    "        i = i + 1\n"
    "    }\n"
    "    return i\n"
    "}\n"
    "const probe = spin(4999998)\n";

void BM_StepLimitLoop(benchmark::State& state) {
  NoModules loader;
  const modules::ModuleSet set = modules::load_modules("bench.tonvel", kSource, loader, 16);
  const tonvel_ir::registry::Registry registry;
  uint64_t steps = 0;
  for (auto _ : state) {
    // Without a composition the analysis still evaluates the unused constant.
    Analysis out = analyze(set, registry, std::nullopt, Limits{});
    if (tonvel_ir::diag::has_errors(out.diagnostics)) {
      state.SkipWithError("the loop did not finish within the step limit");
      break;
    }
    steps = out.steps;
    benchmark::DoNotOptimize(out);
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StepLimitLoop)->Unit(benchmark::kMillisecond);

// Growing a text and a list by joining onto a variable, 100,000 turns each:
// a megabyte of text, and a list at the element limit.
constexpr const char* kTextAppend =
    "fn grow(n) {\n"
    "    let s = \"\"\n"
    "    repeat n {\n"
    "        s = s + \"xxxxxxxxxx\"\n"
    "    }\n"
    "    return s\n"
    "}\n"
    "const probe = grow(100000)\n";

constexpr const char* kListAppend =
    "fn grow(n) {\n"
    "    let l = []\n"
    "    repeat n {\n"
    "        l = l + [1]\n"
    "    }\n"
    "    return len(l)\n"
    "}\n"
    "const probe = grow(100000)\n";

void run_append_loop(benchmark::State& state, const char* source) {
  NoModules loader;
  const modules::ModuleSet set = modules::load_modules("bench.tonvel", source, loader, 16);
  const tonvel_ir::registry::Registry registry;
  for (auto _ : state) {
    Analysis out = analyze(set, registry, std::nullopt, Limits{});
    if (tonvel_ir::diag::has_errors(out.diagnostics)) {
      state.SkipWithError("the append loop reported an error");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
}

void BM_TextAppendLoop(benchmark::State& state) { run_append_loop(state, kTextAppend); }
BENCHMARK(BM_TextAppendLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListAppendLoop(benchmark::State& state) { run_append_loop(state, kListAppend); }
BENCHMARK(BM_ListAppendLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

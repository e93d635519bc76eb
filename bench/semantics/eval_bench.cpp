// Evaluation speed: function loops that use exactly the default step limit
// (10,000,000 steps), one counting in place and one calling a function each
// turn, reported as steps per second.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "common/analysed_source.hpp"

namespace {

void run_step_limit_loop(benchmark::State& state, std::string source) {
  const tonvel_bench::AnalysedSource loop(std::move(source));
  uint64_t steps = 0;
  for (auto _ : state) {
    // Without a composition the analysis still evaluates the unused constant.
    tonvel_semantics::Analysis out = loop.run();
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

void BM_StepLimitLoop(benchmark::State& state) {
  run_step_limit_loop(state, tonvel_bench::step_limit_loop_source());
}
BENCHMARK(BM_StepLimitLoop)->Unit(benchmark::kMillisecond);

void BM_CallLoop(benchmark::State& state) { run_step_limit_loop(state, tonvel_bench::call_loop_source()); }
BENCHMARK(BM_CallLoop)->Unit(benchmark::kMillisecond);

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
  const tonvel_bench::AnalysedSource append(source);
  for (auto _ : state) {
    tonvel_semantics::Analysis out = append.run();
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

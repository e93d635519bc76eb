// `tonvel build --emit ast` of a source holding one sum of N terms
// (`let x = 1+1+…`), a chain nested N levels deep, from a cold start to exit
// with the document written to /dev/null. Twice the terms should cost about
// twice the processor time and memory: the document grows linearly with the
// tree, not with its depth times its size. Counters: the document's size,
// and the processor seconds and peak resident memory (as /usr/bin/time
// reports them) above those of a build of a one-term source, which cancels
// the start-up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run_program.hpp"
#include "common/timed_process.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string chain(int64_t terms) {
  std::string text = "let x = 1";
  for (int64_t i = 1; i < terms; ++i) text += "+1";
  return text + "\n";
}

std::vector<std::string> build_ast(const fs::path& source) {
  return {TONVEL_PROGRAM, "build", "--emit", "ast", source.string()};
}

void BM_BuildEmitAstOfChain(benchmark::State& state) {
  tonvel_testing::TempDir folder("tonvel-bench");
  folder.write("one.tonvel", chain(1));
  folder.write("chain.tonvel", chain(state.range(0)));
  const fs::path source = folder.path() / "chain.tonvel";
  const fs::path document = folder.path() / "ast.json";
  if (tonvel_bench::run_program(build_ast(source), document.string()).exit_code != 0) {
    state.SkipWithError("tonvel build failed");
    return;
  }
  const tonvel_bench::TimedRun baseline =
      tonvel_bench::run_timed(build_ast(folder.path() / "one.tonvel"), folder.path());
  double cpu = 0;
  double peak = 0;
  for (auto _ : state) {
    const tonvel_bench::TimedRun run = tonvel_bench::run_timed(build_ast(source), folder.path());
    cpu += run.cpu_seconds;
    peak = std::max(peak, run.peak_mib);
  }
  state.counters["terms"] = static_cast<double>(state.range(0));
  state.counters["document_mb"] = static_cast<double>(fs::file_size(document)) / 1e6;
  state.counters["cpu_above_baseline_s"] = cpu / static_cast<double>(state.iterations()) - baseline.cpu_seconds;
  state.counters["peak_above_baseline_mib"] = peak - baseline.peak_mib;
}
// 4,000 terms is near the evaluator's nesting limit (4,096), so the chain
// doubles up to it.
BENCHMARK(BM_BuildEmitAstOfChain)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

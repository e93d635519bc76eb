// `tonvel build --emit ast` of a source holding one sum of N terms
// (`let x = 1+1+…`), a chain nested N levels deep, from a cold start to exit
// with the document written to /dev/null. Twice the terms should cost about
// twice the processor time and memory: the document grows linearly with the
// tree, not with its depth times its size. Counters: the document's size,
// and the child's processor seconds and peak resident memory above those of
// a build of a one-term source, which cancels the start-up (and wait4's
// memory figure counting the benchmark's own memory too).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/run_program.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string chain(int64_t terms) {
  std::string text = "let x = 1";
  for (int64_t i = 1; i < terms; ++i) text += "+1";
  return text + "\n";
}

tonvel_bench::ProgramRun build_ast(const fs::path& source, const std::string& output = "/dev/null") {
  return tonvel_bench::run_program({TONVEL_PROGRAM, "build", "--emit", "ast", source.string()}, output);
}

void BM_BuildEmitAstOfChain(benchmark::State& state) {
  tonvel_testing::TempDir folder("tonvel-bench");
  folder.write("one.tonvel", chain(1));
  folder.write("chain.tonvel", chain(state.range(0)));
  const fs::path one = folder.path() / "one.tonvel";
  const fs::path source = folder.path() / "chain.tonvel";
  const fs::path document = folder.path() / "ast.json";
  if (build_ast(source, document.string()).exit_code != 0) {
    state.SkipWithError("tonvel build failed");
    return;
  }
  const tonvel_bench::ProgramRun baseline = build_ast(one);
  double cpu = 0;
  std::int64_t peak = 0;
  for (auto _ : state) {
    const tonvel_bench::ProgramRun run = build_ast(source);
    cpu += run.cpu_seconds;
    peak = std::max(peak, run.max_rss_bytes);
  }
  state.counters["terms"] = static_cast<double>(state.range(0));
  state.counters["document_mb"] = static_cast<double>(fs::file_size(document)) / 1e6;
  state.counters["cpu_above_baseline_s"] = cpu / static_cast<double>(state.iterations()) - baseline.cpu_seconds;
  state.counters["rss_above_baseline_mb"] = static_cast<double>(peak - baseline.max_rss_bytes) / 1e6;
}
// 4,000 terms is near the evaluator's nesting limit (4,096), so the chain
// doubles up to it.
BENCHMARK(BM_BuildEmitAstOfChain)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

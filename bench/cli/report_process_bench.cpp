// `tonvel check` of sources that give many diagnostics, from a cold start to
// exit with the report written to a file: one line of stray characters (a
// "$" and three blanks, each an error), and definitions of which every
// twentieth names something unknown. Four times the source should cost
// about four times the processor time, and the report should grow with the
// number of diagnostics alone: each shows a bounded window of its line, and
// after 200 diagnostics the analysis stops. Counters: the source's and the
// report's size, and the processor seconds and peak resident memory (as
// /usr/bin/time reports them).

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "common/timed_process.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string stray_line(int64_t bytes) {
  std::string line;
  while (static_cast<int64_t>(line.size()) + 4 < bytes) line += "$   ";
  return line + "\n";
}

std::string unknown_names(int64_t bytes) {
  std::string text;
  for (int64_t i = 0; static_cast<int64_t>(text.size()) < bytes; ++i) {
    if (i % 20 == 19) {
      fmt::format_to(std::back_inserter(text), "let value_{:07} = missing_{:07}\n", i, i);
    } else {
      fmt::format_to(std::back_inserter(text), "let value_{:07} = {}\n", i, i);
    }
  }
  return text;
}

void check(benchmark::State& state, const std::string& source) {
  tonvel_testing::TempDir folder("tonvel-bench");
  folder.write("source.tonvel", source);
  const fs::path report = folder.path() / "report.txt";
  const std::vector<std::string> args = {TONVEL_PROGRAM, "check", (folder.path() / "source.tonvel").string()};
  double cpu = 0;
  double peak = 0;
  for (auto _ : state) {
    const tonvel_bench::TimedRun run = tonvel_bench::run_timed(args, folder.path(), report.string());
    if (run.exit_code != 1) {
      state.SkipWithError("tonvel check did not report errors");
      return;
    }
    cpu += run.cpu_seconds;
    peak = std::max(peak, run.peak_mib);
  }
  state.counters["source_kib"] = static_cast<double>(source.size()) / 1024.0;
  state.counters["report_mib"] = static_cast<double>(fs::file_size(report)) / (1024.0 * 1024.0);
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["peak_mib"] = peak;
}

void BM_CheckLineOfStrayCharacters(benchmark::State& state) { check(state, stray_line(state.range(0))); }
BENCHMARK(BM_CheckLineOfStrayCharacters)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_CheckUnknownNames(benchmark::State& state) { check(state, unknown_names(state.range(0))); }
BENCHMARK(BM_CheckUnknownNames)
    ->Arg(250000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

#pragma once
// Loading generated sources in a fresh process, as a user's compiler run
// meets them: a loader program built beside the benchmark reads every file
// named on its command line and compiles it, keeping every result until all
// are done, then prints its own peak resident memory (peak_memory.hpp).
// Start-up, page faults and the allocator's fresh memory are part of what
// is measured. Peak memory is reported per source byte after subtracting
// the peak of the same program run on no file (its own start-up cost).
// Benchmarks link tonvel_testing_files for the folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/run_program.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_bench {

class FreshProcessLoad {
 public:
  // Writes `file_count` files made by `generate(file_bytes)`, named
  // source<i><extension>, into a private folder, for the loader program
  // `program`.
  template <class Generate>
  FreshProcessLoad(const std::string& program, Generate&& generate, size_t file_bytes, int file_count,
                   std::string_view extension)
      : program_(sibling_program(program).string()), report_((folder_.path() / "peak_rss").string()) {
    args_.push_back(program_);
    for (int i = 0; i < file_count; ++i) {
      const std::string text = generate(file_bytes);
      const std::string name = "source" + std::to_string(i) + std::string(extension);
      folder_.write(name, text);
      args_.push_back((folder_.path() / name).string());
      source_bytes_ += text.size();
    }
    const ProgramRun idle = run_program({program_}, report_);
    idle_peak_ = idle.exit_code == 0 ? reported_peak() : 0;
  }

  // Runs the loader once over every file: its wall time in seconds, or why
  // it failed.
  std::expected<double, std::string> run() {
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun child = run_program(args_, report_);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (child.exit_code != 0) {
      return std::unexpected(program_ + " exited with " + std::to_string(child.exit_code));
    }
    peak_ = std::max(peak_, reported_peak());
    wall_seconds_ += seconds;
    cpu_seconds_ += child.cpu_seconds;
    return seconds;
  }

  size_t source_bytes() const { return source_bytes_; }
  // Wall and processor time of the runs so far.
  double wall_seconds() const { return wall_seconds_; }
  double cpu_seconds() const { return cpu_seconds_; }

  // The size of the sources, the highest peak of the runs so far, that
  // peak per source byte and the processor time per run, as counters whose
  // names start with `prefix`.
  void add_counters(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "source_bytes"] = static_cast<double>(source_bytes_);
    state.counters[prefix + "peak_rss_mb"] = static_cast<double>(peak_) / 1e6;
    state.counters[prefix + "peak_bytes_per_source_byte"] =
        static_cast<double>(peak_ - idle_peak_) / static_cast<double>(source_bytes_);
    state.counters[prefix + "cpu_ms"] = cpu_seconds_ * 1e3 / static_cast<double>(state.iterations());
  }

 private:
  // The peak the last run printed; 0 when it printed none.
  int64_t reported_peak() const {
    const std::string text = tonvel_testing::read_file(report_);
    int64_t bytes = 0;
    std::from_chars(text.data(), text.data() + text.size(), bytes);
    return bytes;
  }

  tonvel_testing::TempDir folder_{"tonvel-bench"};
  std::string program_;
  // Where the load program's standard output (its peak) goes.
  std::string report_;
  std::vector<std::string> args_;
  size_t source_bytes_ = 0;
  int64_t idle_peak_ = 0;
  int64_t peak_ = 0;
  double wall_seconds_ = 0;
  double cpu_seconds_ = 0;
};

// A whole benchmark over FreshProcessLoad: each iteration runs `program`
// over state.range(1) files of state.range(0) bytes made by `generate`,
// timed by hand (register with UseManualTime); reports bytes per second and
// the counters of add_counters.
template <class Generate>
void run_fresh_process_load(benchmark::State& state, const std::string& program, Generate&& generate,
                            std::string_view extension) {
  FreshProcessLoad load(program, std::forward<Generate>(generate), static_cast<size_t>(state.range(0)),
                        static_cast<int>(state.range(1)), extension);
  for (auto _ : state) {
    const auto seconds = load.run();
    if (!seconds) {
      state.SkipWithError(seconds.error().c_str());
      break;
    }
    state.SetIterationTime(*seconds);
  }
  if (state.error_occurred()) return;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(load.source_bytes()));
  load.add_counters(state, "");
}

}  // namespace tonvel_bench

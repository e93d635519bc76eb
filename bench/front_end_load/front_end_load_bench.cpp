// Lexing and parsing generated scores in a fresh process, as a user's
// compiler run meets them: 1 MiB, 4 MiB (one file each) and 16 MiB (four
// files of 4 MiB, the largest source accepted, all trees kept). Wall time of
// the whole child process and its peak resident memory per source byte,
// after subtracting the peak of the same program run on no file (the
// program's own start-up cost).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/score_source.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_lexer/lexer.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The child program sits next to the benchmark binary.
fs::path child_program() { return fs::read_symlink("/proc/self/exe").parent_path() / "tonvel_load_sources"; }

struct ChildRun {
  int exit_code = -1;
  int64_t peak_rss_bytes = 0;
};

ChildRun run_child(const std::vector<std::string>& files) {
  std::vector<std::string> args = {child_program().string()};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ChildRun out;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return out;
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return out;
  }
  out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.peak_rss_bytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  return out;
}

// Arguments: the size of each file and the number of files.
void BM_LexParseFreshProcess(benchmark::State& state) {
  const size_t file_bytes = static_cast<size_t>(state.range(0));
  const int file_count = static_cast<int>(state.range(1));
  tonvel_testing::TempDir folder("tonvel-bench");
  std::vector<std::string> files;
  size_t total = 0;
  for (int i = 0; i < file_count; ++i) {
    const std::string text = tonvel_bench::score_source(file_bytes);
    const std::string name = "score" + std::to_string(i) + ".tonvel";
    folder.write(name, text);
    files.push_back((folder.path() / name).string());
    total += text.size();
  }
  const int64_t idle_peak = run_child({}).peak_rss_bytes;
  int64_t peak = 0;
  for (auto _ : state) {
    const ChildRun run = run_child(files);
    if (run.exit_code != 0) {
      state.SkipWithError(("the load program exited with " + std::to_string(run.exit_code)).c_str());
      break;
    }
    peak = std::max(peak, run.peak_rss_bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
  state.counters["source_bytes"] = static_cast<double>(total);
  state.counters["peak_rss_mb"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_bytes_per_source_byte"] =
      static_cast<double>(peak - idle_peak) / static_cast<double>(total);
}
constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kLargest = tonvel_lexer::kMaxSourceBytes - 4096;
BENCHMARK(BM_LexParseFreshProcess)
    ->Args({kMiB, 1})
    ->Args({kLargest, 1})
    ->Args({kLargest, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

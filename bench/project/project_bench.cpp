// The project package against the plain tools on the same files, in one run:
//   reading a package of 2,000 sources   vs  cat of the same files
//   importing a 1 GiB asset              vs  sha256sum of it
// The ratio of the two times in each pair is what matters.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tonvel_project/bundle.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tonvel_project::TonvelProjectBundle;

constexpr int kSources = 2000;
constexpr std::size_t kSourceBytes = 4096;
constexpr std::uintmax_t kAssetBytes = 1ULL << 30;

// Runs a program with an argument vector (no shell), output discarded.
void run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

struct Workspace {
  fs::path root;
  fs::path package;
  fs::path asset;
  std::vector<std::string> source_files;

  Workspace() {
    std::string templ = (fs::temp_directory_path() / "tonvel-project-bench-XXXXXX").string();
    root = ::mkdtemp(templ.data());
    package = root / "Bench.tonvelproject";
    TonvelProjectBundle bundle("Bench", "composition \"Bench\" {}\n", "bench");
    const std::string body(kSourceBytes, 'x');
    for (int i = 0; i < kSources; ++i) {
      bundle.sources[fmt::format("src/part{:02}/source{:04}.tonvel", i % 20, i)] = body;
    }
    (void)bundle.write(package, tonvel_project::Instant{});
    for (const auto& [key, text] : bundle.sources) source_files.push_back((package / key).string());
    asset = root / "take.wav";
    std::ofstream out(asset, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 2654435761u >> 24);
    for (std::uintmax_t written = 0; written < kAssetBytes; written += chunk.size()) out << chunk;
  }
  ~Workspace() { fs::remove_all(root); }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void BM_ReadPackage2000Sources(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) {
    auto bundle = TonvelProjectBundle::read_from(w.package);
    benchmark::DoNotOptimize(bundle);
  }
}
BENCHMARK(BM_ReadPackage2000Sources)->Unit(benchmark::kMillisecond);

void BM_CatSameSources(benchmark::State& state) {
  auto& w = workspace();
  std::vector<std::string> args{"cat"};
  args.insert(args.end(), w.source_files.begin(), w.source_files.end());
  for (auto _ : state) run(args);
}
BENCHMARK(BM_CatSameSources)->Unit(benchmark::kMillisecond);

void BM_ImportAsset1GiB(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(w.package / "assets");
    state.ResumeTiming();
    auto entry = TonvelProjectBundle::import_asset(w.asset, w.package);
    benchmark::DoNotOptimize(entry);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAssetBytes));
}
BENCHMARK(BM_ImportAsset1GiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sha256sumSameFile(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) run({"sha256sum", w.asset.string()});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAssetBytes));
}
BENCHMARK(BM_Sha256sumSameFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

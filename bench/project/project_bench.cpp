// The project package against the plain tools on the same files, in one run:
//   reading a package of 2,000 sources   vs  cat of the same files
//   importing a 1 GiB asset              vs  sha256sum of it
// The ratio of the two times in each pair is what matters.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/run_program.hpp"
#include "tonvel_project/bundle.hpp"

namespace {

namespace fs = std::filesystem;
using tonvel_project::TonvelProjectBundle;

// 2,000 sources of 4,096 bytes each make about 8 MB of source text, read once by the package
// reader and once by cat.
constexpr int kSources = 2000;
constexpr std::size_t kSourceBytes = 4096;
// 2^30 bytes, written by the constructor as 1,024 chunks of 1 MiB.
constexpr std::uintmax_t kAssetBytes = 1ULL << 30;


// Files shared by all four benchmarks, created once in a fresh temporary directory and removed
// with it.
struct Workspace {
  fs::path root;
  fs::path package;
  fs::path asset;
  std::vector<std::string> source_files;

  Workspace() {
    std::string templ = (fs::temp_directory_path() / "tonvel-project-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside templ's own buffer and creates the directory,
    // which is why a writable string's data() is passed.
    root = ::mkdtemp(templ.data());
    package = root / "Bench.tonvelproject";
    TonvelProjectBundle bundle("Bench", "composition \"Bench\" {}\n", "bench");
    const std::string body(kSourceBytes, 'x');
    for (int i = 0; i < kSources; ++i) {
      // Keys spread the sources over 20 directories of 100 files each: i = 1234 gives
      // src/part14/source1234.tonvel.
      bundle.sources[fmt::format("src/part{:02}/source{:04}.tonvel", i % 20, i)] = body;
    }
    (void)bundle.write(package, tonvel_project::Instant{});
    // cat reads these paths, each being the package directory joined with a source key.
    for (const auto& [key, text] : bundle.sources) source_files.push_back((package / key).string());
    asset = root / "take.wav";
    std::ofstream out(asset, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    // The bytes vary with position rather than being all zeros, and this one 1 MiB chunk is then
    // repeated for the whole file.
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 2654435761u >> 24);
    // 1 GiB divides exactly by the 1 MiB chunk, so the loop writes 1,024 chunks and stops at
    // kAssetBytes.
    for (std::uintmax_t written = 0; written < kAssetBytes; written += chunk.size()) out << chunk;
  }
  ~Workspace() { fs::remove_all(root); }
};

// Function-local static: the workspace is built on the first call and destroyed at exit, so every
// benchmark reuses the same files.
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
  // One cat process over all 2,000 paths per iteration; the argument list is built outside the
  // timed loop.
  for (auto _ : state) tonvel_bench::run_program(args);
}
BENCHMARK(BM_CatSameSources)->Unit(benchmark::kMillisecond);

void BM_ImportAsset1GiB(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) {
    // Untimed: removes whatever earlier iterations left under assets, so each import starts from
    // the same package.
    state.PauseTiming();
    fs::remove_all(w.package / "assets");
    state.ResumeTiming();
    auto entry = TonvelProjectBundle::import_asset(w.asset, w.package);
    benchmark::DoNotOptimize(entry);
  }
  // Each iteration counts the whole asset, so 3 iterations report 3 GiB processed.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAssetBytes));
}
BENCHMARK(BM_ImportAsset1GiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sha256sumSameFile(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) tonvel_bench::run_program({"sha256sum", w.asset.string()});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kAssetBytes));
}
BENCHMARK(BM_Sha256sumSameFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

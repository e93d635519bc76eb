// Packing and verifying packages, and hashing against coreutils' sha256sum
// on the same bytes:
//   pack / verify a package of 2,000 small sources
//   pack / verify a package of one 4 MiB source
//   sha256_hex of 4 MiB and of 64 MiB   vs  sha256sum of the same file
// The MB/s of sha256_hex against sha256sum's is what matters; sha256sum's
// figure includes starting the program, which the 64 MiB pair makes small.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/run_program.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_pkg/package.hpp"

namespace {

namespace fs = std::filesystem;

// With package.json and MANIFEST.sha256: 2,000 files, the most a package
// may hold.
constexpr int kSmallFiles = 2000 - 2;
// Payload sizes: 1 KiB per small source, 4 MiB for the big package's one source and 64 MiB for the
// longer hash input.
constexpr std::size_t kSmallBytes = 1024;
constexpr std::size_t kBigBytes = 4 * 1024 * 1024;
constexpr std::size_t kLongBytes = 64 * 1024 * 1024;


// Each byte is 'a' plus (i times a fixed multiplier plus seed) mod 26, so equal size and seed
// always give equal bytes; for seed 1, byte 0 is 'a' + 1 = 'b'.
std::string noise(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 2654435761u + seed) % 26);
  return bytes;
}

// Parent directories are created first so that nested paths such as src/part03 can be written.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The doubled braces are fmt's escape for literal braces in the JSON text.
std::string manifest(std::string_view name) {
  return fmt::format(R"({{"name": "{}", "version": "1.0.0", "license": "MIT"}})", name);
}

struct Workspace {
  fs::path root;
  fs::path small_package;
  fs::path big_package;
  std::string small_archive;
  std::string big_archive;
  std::string big_bytes = noise(kBigBytes, 1);
  std::string long_bytes = noise(kLongBytes, 2);
  fs::path big_file;
  fs::path long_file;

  // Everything is written to disk and both packages are packed here, once, so the benchmarks time
  // only packing, verifying or hashing.
  Workspace() {
    std::string templ = (fs::temp_directory_path() / "tonvel-pkg-bench-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX of the template in place, which is why it receives the string's
    // writable buffer.
    root = ::mkdtemp(templ.data());
    small_package = root / "small";
    write_file(small_package / "package.json", manifest("small"));
    for (int i = 0; i < kSmallFiles; ++i) {
      // Files spread over 20 directories by i % 20; for i = 123 the path is
      // src/part03/source0123.tonvel.
      write_file(small_package / fmt::format("src/part{:02}/source{:04}.tonvel", i % 20, i),
                 noise(kSmallBytes, static_cast<unsigned>(i)));
    }
    big_package = root / "big";
    write_file(big_package / "package.json", manifest("big"));
    big_file = big_package / "src/big.tonvel";
    write_file(big_file, big_bytes);
    long_file = root / "long.bin";
    write_file(long_file, long_bytes);
    // The archives are kept so the verify benchmarks start from packed bytes.
    small_archive = tonvel_pkg::pack(small_package).value();
    big_archive = tonvel_pkg::pack(big_package).value();
  }
  ~Workspace() { fs::remove_all(root); }
};

Workspace& workspace() {
  // A function-local static: built on the first benchmark's call before its timed loop, removed at
  // program exit.
  static Workspace w;
  return w;
}

void BM_Pack2000SmallFiles(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) benchmark::DoNotOptimize(tonvel_pkg::pack(w.small_package));
  // Counts only the sources' payload (1,998 × 1024 bytes), not package.json or the archive.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSmallFiles * kSmallBytes));
}
BENCHMARK(BM_Pack2000SmallFiles)->Unit(benchmark::kMillisecond);

void BM_Verify2000SmallFiles(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) benchmark::DoNotOptimize(tonvel_pkg::verify(w.small_archive));
  // Verification is credited with the archive's size, which includes packaging overhead.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.small_archive.size()));
}
BENCHMARK(BM_Verify2000SmallFiles)->Unit(benchmark::kMillisecond);

void BM_Pack4MiBFile(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) benchmark::DoNotOptimize(tonvel_pkg::pack(w.big_package));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigBytes));
}
BENCHMARK(BM_Pack4MiBFile)->Unit(benchmark::kMillisecond);

void BM_Verify4MiBFile(benchmark::State& state) {
  auto& w = workspace();
  for (auto _ : state) benchmark::DoNotOptimize(tonvel_pkg::verify(w.big_archive));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.big_archive.size()));
}
BENCHMARK(BM_Verify4MiBFile)->Unit(benchmark::kMillisecond);

void BM_Sha256Hex(benchmark::State& state) {
  auto& w = workspace();
  // Argument 0 hashes the 4 MiB string, 1 the 64 MiB one.
  const std::string& bytes = state.range(0) == 0 ? w.big_bytes : w.long_bytes;
  for (auto _ : state) benchmark::DoNotOptimize(tonvel_base::sha256::sha256_hex(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256Hex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Sha256sumSameBytes(benchmark::State& state) {
  auto& w = workspace();
  const fs::path& file = state.range(0) == 0 ? w.big_file : w.long_file;
  // The hash runs in a separate process that reads the file written in the workspace.
  for (auto _ : state) tonvel_bench::run_program({"sha256sum", file.string()});
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * (state.range(0) == 0 ? kBigBytes : kLongBytes)));
}
// Real time, since this thread's processor time would not include the child program's work.
BENCHMARK(BM_Sha256sumSameBytes)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// hash_of over texts of source-file sizes: the cost every compile pays per
// file for the parse-cache key and again for the sources key.

#include <benchmark/benchmark.h>

#include <string>

#include "tonvel_base/hash.hpp"

namespace {

void BM_HashOfText(benchmark::State& state) {
  std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tonvel_base::hash_of({"song.tonvel", "0", text}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HashOfText)->Arg(64)->Arg(6264)->Arg(1 << 20);

// Many short parts: the separator bytes go through the slow path.
void BM_HashOfManyShortParts(benchmark::State& state) {
  std::vector<std::string> owned(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    owned[i] = "module" + std::to_string(i);
    parts.push_back(owned[i]);
  }
  for (auto _ : state) benchmark::DoNotOptimize(tonvel_base::hash_of(parts));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HashOfManyShortParts)->Arg(8)->Arg(4096);

}  // namespace

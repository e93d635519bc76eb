// Naming the stem files of a render whose strips all carry the same name:
// every name after the first needs a number, and the numbering must not
// start over for each of them (that made 100,000 equal names take minutes).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tonvel_driver/stem_names.hpp"

namespace {

void BM_StemPathsOfEqualNames(benchmark::State& state) {
  const std::vector<std::string> names(static_cast<std::size_t>(state.range(0)), "Lead Vox");
  for (auto _ : state) {
    auto paths = tonvel_driver::stem_paths("out/mix.wav", "wav", names);
    benchmark::DoNotOptimize(paths.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StemPathsOfEqualNames)->Arg(4000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

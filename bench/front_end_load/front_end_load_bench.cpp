// Lexing and parsing generated scores in a fresh process, as a user's
// compiler run meets them: 1 MiB, 4 MiB (one file each) and 16 MiB (four
// files of 4 MiB, the largest source accepted, all trees kept). Wall time of
// the whole child process and its peak resident memory per source byte,
// after subtracting the peak of the same program run on no file (the
// program's own start-up cost).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/fresh_process_load.hpp"
#include "common/score_source.hpp"
#include "tonvel_lexer/lexer.hpp"

namespace {

// Arguments: the size of each file and the number of files.
void BM_LexParseFreshProcess(benchmark::State& state) {
  tonvel_bench::run_fresh_process_load(state, "tonvel_load_sources", tonvel_bench::score_source, ".tonvel");
}
constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kLargest = tonvel_lexer::kMaxSourceBytes - 4096;
BENCHMARK(BM_LexParseFreshProcess)
    ->Args({kMiB, 1})
    ->Args({kLargest, 1})
    ->Args({kLargest, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

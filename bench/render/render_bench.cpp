// The offline render of the generated 8-track, 10-minute composition (the
// runtime benchmark's piece) at 48 kHz:
//   - BM_Render/threads:N: the render alone (its audio handed to a sink that
//     drops it), in multiples of real time, preparation and tail included,
//     as the render reports it;
//   - BM_RenderStemsToFiles/minutes:M: the render adapter writing the mix
//     and a FLAC file for each of the ten strips feeding the master, as a
//     user's render does, with the process's peak resident memory; the
//     60-minute piece is the 10-minute one six times over.
//
// The peak is the process's high-water mark, which only grows: run each
// benchmark on its own (--benchmark_filter) to see its own peak. Pin the
// process to as many processors as threads (taskset -c 0-3 for four).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/peak_memory.hpp"
#include "common/ten_minute_piece.hpp"
#include "tonvel_driver/render.hpp"
#include "tonvel_render/render.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

namespace rr = tonvel_render::render;

class DropAudio : public rr::RenderSink {
 public:
  std::expected<void, std::string> begin(std::uint32_t, std::span<const rr::StemLabel>, std::uint64_t) override {
    return {};
  }
  std::expected<void, std::string> write(const rr::StereoSlice&, std::span<const rr::StereoSlice>) override {
    return {};
  }
};

// The piece of `minutes` minutes: the ten-minute one, cut or repeated.
tonvel_bench::Piece piece_of(int minutes) {
  return minutes == 10 ? tonvel_bench::ten_minute_piece()
                       : tonvel_bench::compiled_piece(tonvel_bench::ten_minute_composition(30 * minutes));
}

// Processor time of the whole process (every thread), in seconds: on a
// busy machine wall time also counts the waits for a processor.
double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_Render(benchmark::State& state) {
  const tonvel_bench::Piece piece = piece_of(static_cast<int>(state.range(1)));
  rr::RenderSettings settings;
  settings.threads = static_cast<unsigned>(state.range(0));
  const std::atomic<bool> cancel{false};
  double audio_seconds = 0.0;
  double render_seconds = 0.0;
  double cpu_seconds = 0.0;
  for (auto _ : state) {
    tonvel_bench::NoAssets assets;
    tonvel_runtime::plan::RegistryFactory factory;
    const double cpu_before = process_cpu_seconds();
    DropAudio sink;
    auto stats = rr::render_to(*piece.program, *piece.graph, assets, settings, {}, cancel, factory, sink);
    if (!stats) {
      fmt::print(stderr, "{}\n", rr::error_text(stats.error()));
      std::abort();
    }
    cpu_seconds += process_cpu_seconds() - cpu_before;
    audio_seconds += static_cast<double>(stats->frames) / piece.graph->sample_rate;
    render_seconds += stats->seconds;
  }
  state.counters["audio_s"] = audio_seconds / static_cast<double>(state.iterations());
  state.counters["realtime_x"] = audio_seconds / render_seconds;
  // Real time over the processor time all threads spent.
  state.counters["realtime_x_per_cpu"] = audio_seconds / cpu_seconds;
}
BENCHMARK(BM_Render)
    ->ArgNames({"threads", "minutes"})
    ->Args({1, 10})
    ->Args({2, 10})
    ->Args({4, 10})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_RenderStemsToFiles(benchmark::State& state) {
  const auto minutes = static_cast<int>(state.range(0));
  const tonvel_bench::Piece piece = piece_of(minutes);
  tonvel_testing::TempDir dir("tonvel-bench");
  double audio_seconds = 0.0;
  double render_seconds = 0.0;
  std::size_t files = 0;
  for (auto _ : state) {
    tonvel_bench::NoAssets assets;
    tonvel_driver::RenderRequest request;
    request.path = dir / "mix.flac";
    request.format = "flac";
    request.bit_depth = 16;
    request.stems = true;
    request.overwrite = true;
    const auto started = std::chrono::steady_clock::now();
    auto outcome = tonvel_driver::render(*piece.program, assets, request, [](double) {}, [] { return false; });
    render_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!outcome) {
      fmt::print(stderr, "{}\n", outcome.error());
      std::abort();
    }
    files = outcome->files.size();
    audio_seconds += static_cast<double>(outcome->files.front().frames) / outcome->files.front().sample_rate;
  }
  state.counters["audio_s"] = audio_seconds / static_cast<double>(state.iterations());
  state.counters["realtime_x"] = audio_seconds / render_seconds;
  state.counters["files"] = static_cast<double>(files);
  state.counters["peak_rss_MiB"] = static_cast<double>(tonvel_bench::own_peak_rss_bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RenderStemsToFiles)->ArgName("minutes")->Arg(10)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

// The offline render of the generated 8-track, 10-minute composition (the
// runtime benchmark's piece) at 48 kHz, once to the mix alone and once to
// the mix and a stem per strip feeding the master: speed in multiples of
// real time (preparation and the tail included, as the render reports it)
// and the process's peak resident memory.
//
// The peak is the process's high-water mark, which only grows: run each
// benchmark on its own (--benchmark_filter) to see its own peak.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "common/ten_minute_piece.hpp"
#include "tonvel_render/render.hpp"

namespace {

// ru_maxrss is in KiB on Linux.
double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void render_piece(benchmark::State& state, bool stems) {
  const tonvel_bench::Piece& piece = tonvel_bench::ten_minute_piece();
  tonvel_render::render::RenderSettings settings;
  settings.prepare.stems = stems;
  const std::atomic<bool> cancel{false};
  double audio_seconds = 0.0;
  double render_seconds = 0.0;
  std::size_t stem_count = 0;
  for (auto _ : state) {
    tonvel_bench::NoAssets assets;
    auto out = tonvel_render::render::render(*piece.program, *piece.graph, assets, settings, {},
                                             cancel);
    if (!out) {
      fmt::print(stderr, "{}\n", tonvel_render::render::error_text(out.error()));
      std::abort();
    }
    audio_seconds += static_cast<double>(out->stats.frames) / out->mix.sample_rate;
    render_seconds += out->stats.seconds;
    stem_count = out->stems.size();
    benchmark::DoNotOptimize(out->mix.channels.data());
  }
  state.counters["audio_s"] = audio_seconds / static_cast<double>(state.iterations());
  state.counters["realtime_x"] = audio_seconds / render_seconds;
  state.counters["stems"] = static_cast<double>(stem_count);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

void BM_RenderTenMinutesToMix(benchmark::State& state) { render_piece(state, false); }
BENCHMARK(BM_RenderTenMinutesToMix)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RenderTenMinutesToStems(benchmark::State& state) { render_piece(state, true); }
BENCHMARK(BM_RenderTenMinutesToStems)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

// The audio runtime on a full-length piece: preparation time and render
// speed (in multiples of real time, one thread) of a generated 8-track,
// 10-minute composition of about 20,000 notes with standard instruments and
// effects, at 48 kHz.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include "common/ten_minute_piece.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/shared/shared.hpp"

namespace {

using tonvel_runtime::plan::PreparedProgram;

constexpr std::uint32_t kRate = 48000;
using tonvel_bench::NoAssets;
using tonvel_bench::Piece;

const Piece& piece() { return tonvel_bench::ten_minute_piece(); }

PreparedProgram prepare_piece() {
  NoAssets assets;
  auto prepared = PreparedProgram::prepare(*piece().program, *piece().graph, kRate, 64, assets, {});
  if (!prepared) {
    fmt::print(stderr, "{}\n", prepared.error());
    std::abort();
  }
  return std::move(*prepared);
}

void BM_PrepareTenMinutes(benchmark::State& state) {
  const Piece& p = piece();
  for (auto _ : state) {
    PreparedProgram prepared = prepare_piece();
    benchmark::DoNotOptimize(prepared.events.data());
  }
  state.counters["notes"] = static_cast<double>(p.program->stats.notes);
  state.counters["tracks"] = static_cast<double>(p.program->tracks.size());
}
BENCHMARK(BM_PrepareTenMinutes)->Unit(benchmark::kMillisecond);

// Renders the whole piece in blocks of 64 frames; "realtime_x" is seconds of
// audio per second of rendering.
void BM_RenderTenMinutes(benchmark::State& state) {
  double audio_seconds = 0.0;
  double render_seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    PreparedProgram prepared = prepare_piece();
    auto shared = std::make_unique<tonvel_runtime::shared::Shared>(kRate);
    const std::uint64_t frames = prepared.end_samples;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t pos = 0; pos < frames; pos += 64) {
      prepared.render(pos, std::min<std::uint64_t>(64, frames - pos), true, *shared);
    }
    benchmark::DoNotOptimize(prepared.buffers.data());
    render_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    audio_seconds += static_cast<double>(frames) / kRate;
  }
  state.counters["audio_s"] = audio_seconds / static_cast<double>(state.iterations());
  state.counters["realtime_x"] = audio_seconds / render_seconds;
}
BENCHMARK(BM_RenderTenMinutes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

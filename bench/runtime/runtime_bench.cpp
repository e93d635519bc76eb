// The audio runtime on a full-length piece: preparation time and render
// speed (in multiples of real time, one thread) of a generated 8-track,
// 10-minute composition of about 20,000 notes with standard instruments and
// effects, at 48 kHz; and the offline engine's runs of blocks on node
// threads, with where each thread's time went.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include "common/ten_minute_piece.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_runtime/engine/engine.hpp"
#include "tonvel_runtime/plan/node_threads.hpp"
#include "tonvel_runtime/plan/prepared_program.hpp"
#include "tonvel_runtime/shared/shared.hpp"

namespace {

using tonvel_runtime::plan::PreparedProgram;

constexpr std::uint32_t kRate = 48000;
using tonvel_bench::NoAssets;
using tonvel_bench::Piece;

const Piece& piece() { return tonvel_bench::ten_minute_piece(); }

PreparedProgram prepare_piece(const Piece& from = piece()) {
  NoAssets assets;
  auto prepared = PreparedProgram::prepare(*from.program, *from.graph, kRate, 64, assets, {});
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

// The block loops of the nodes (mixing, sums, sends, effect mixes, the
// non-finite check) at each instruction set (0 the baseline, 1 AVX2,
// 2 AVX-512): the first minute of the piece without its notes, so that the
// idle instruments cost little and the effects the same at every level.
void BM_MixBlocksAtLevel(benchmark::State& state) {
  const auto level = static_cast<tonvel_dsp::core::SimdLevel>(state.range(0));
  if (!tonvel_dsp::core::simd_level_supported(level)) {
    state.SkipWithError("instruction set not supported here");
    return;
  }
  static const Piece first_minute = tonvel_bench::compiled_piece(tonvel_bench::ten_minute_composition(30));
  tonvel_ir::music::Program silent = *first_minute.program;
  for (auto& track : silent.tracks) track.notes.clear();
  silent.refresh_stats();
  NoAssets assets;
  auto prepared = PreparedProgram::prepare(silent, *first_minute.graph, kRate, 64, assets, {});
  if (!prepared) std::abort();
  prepared->simd_level = level;
  prepared->meters = false;
  auto shared = std::make_unique<tonvel_runtime::shared::Shared>(kRate);
  const std::uint64_t frames = 60 * kRate;
  std::uint64_t pos = 0;
  for (auto _ : state) {
    for (std::uint64_t end = pos + kRate; pos < end; pos += 64) prepared->render(pos, 64, true, *shared);
    benchmark::DoNotOptimize(prepared->buffers.data());
    if (pos >= frames) pos = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRate);
}
BENCHMARK(BM_MixBlocksAtLevel)->ArgName("level")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The piece's body rendered as an offline render runs it: runs of blocks
// through the engine's processor on `threads` node threads. Besides
// "realtime_x" (wall time), per thread (t0 ... the rendering thread last):
// the share of the wall time spent rendering blocks ("work"), polling for
// work ("poll") and asleep ("sleep"), and the processor time the thread
// used ("cpu", also a share of the wall time); and the longest chain's share
// of all the rendering, which bounds what any number of threads can gain.
void BM_RenderOnThreads(benchmark::State& state) {
  namespace plan = tonvel_runtime::plan;
  namespace engine = tonvel_runtime::engine;
  const auto threads = static_cast<unsigned>(state.range(0));
  const auto minutes = static_cast<int>(state.range(1));
  // The ten-minute piece, or its first bars.
  const Piece shorter = minutes == 10 ? piece()
                                      : tonvel_bench::compiled_piece(tonvel_bench::ten_minute_composition(30 * minutes));
  double audio_seconds = 0.0;
  double render_seconds = 0.0;
  std::vector<plan::NodeThreads::ThreadTimes> times;
  std::vector<double> chains;
  for (auto _ : state) {
    state.PauseTiming();
    auto prepared = std::make_unique<PreparedProgram>(prepare_piece(shorter));
    const std::uint64_t frames = prepared->end_samples;
    auto node_threads = std::make_unique<plan::NodeThreads>(*prepared, threads);
    prepared->node_threads = node_threads.get();
    // No meters, as in an offline render.
    prepared->meters = false;
    engine::EngineConfig config;
    config.sample_rate = kRate;
    config.run_chunks = plan::NodeThreads::kRunBlocks;
    config.meters = false;
    auto e = engine::engine(config);
    if (e.controller.load(std::move(prepared))) std::abort();
    e.controller.play();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    while (e.processor.position() < frames) {
      e.processor.process_chunks(plan::NodeThreads::kRunBlocks, frames);
    }
    render_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    audio_seconds += static_cast<double>(frames) / kRate;
    times = node_threads->thread_times();
    chains = node_threads->chain_times();
  }
  state.counters["realtime_x"] = audio_seconds / render_seconds;
  for (std::size_t t = 0; t < times.size(); ++t) {
    state.counters[fmt::format("t{}_work", t)] = times[t].working / render_seconds;
    state.counters[fmt::format("t{}_poll", t)] = times[t].polling / render_seconds;
    state.counters[fmt::format("t{}_sleep", t)] = times[t].sleeping / render_seconds;
    state.counters[fmt::format("t{}_cpu", t)] = times[t].processor / render_seconds;
  }
  double all = 0.0;
  double longest = 0.0;
  for (double c : chains) {
    all += c;
    longest = std::max(longest, c);
  }
  state.counters["longest_chain"] = all > 0.0 ? longest / all : 0.0;
  state.counters["chains"] = static_cast<double>(chains.size());
}
BENCHMARK(BM_RenderOnThreads)
    ->ArgNames({"threads", "minutes"})
    ->ArgsProduct({{1, 2, 4, 8}, {10, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

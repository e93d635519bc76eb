// The loudness history's chart when full: 600 momentary and 600 short-term
// values (a minute at ten polls a second, with a stretch of silence that
// breaks the lines) and the integrated line, as a display list at
// 1000 × 500 and replayed with QPainter. The chart is redrawn at every
// poll; its budget is 1 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/replay_frame.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"

namespace {

namespace td = tonvel_design::core;
using namespace tonvel_ui::core;

constexpr double kLoudnessWidth = 1000;
constexpr double kLoudnessHeight = 500;

// A full history of a piece that swells and falls, silent for two seconds.
LoudnessHistory full_loudness_history() {
  LoudnessHistory history;
  tonvel_bridge::EngineStatistics stats;
  for (std::size_t i = 0; i < kLoudnessHistoryPoints; ++i) {
    const double t = static_cast<double>(i) / 10;
    const bool silent = i >= 300 && i < 320;
    stats.lufs_momentary = silent ? -200 : -20 + 6 * std::sin(t * 1.7) + 2 * std::sin(t * 9.1);
    stats.lufs_short_term = silent ? -200 : -21 + 4 * std::sin(t * 0.6);
    history.record(stats);
  }
  return history;
}

void BM_LoudnessChart600(benchmark::State& state) {
  const LoudnessHistory history = full_loudness_history();
  for (auto _ : state) {
    td::DisplayList list = loudness_chart_display(history.momentary, history.short_term, -21.5, kLoudnessWidth,
                                                  kLoudnessHeight, td::Appearance::dark);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_LoudnessChart600)->Unit(benchmark::kMicrosecond);

void BM_LoudnessChartReplay600(benchmark::State& state) {
  const LoudnessHistory history = full_loudness_history();
  tonvel_bench::replay_frames(state,
                              loudness_chart_display(history.momentary, history.short_term, -21.5, kLoudnessWidth,
                                                     kLoudnessHeight, td::Appearance::dark),
                              static_cast<int>(kLoudnessWidth), static_cast<int>(kLoudnessHeight));
}
BENCHMARK(BM_LoudnessChartReplay600)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "common/gui_bench_main.hpp"

// One redraw tick of each live display of the wave lab, as the tool does it
// on the main thread at up to 60 fps; the budget of a tick is 4 ms.
//   Spectrum     a 32768-frame window cut from a decoded signal, its
//                spectrum, the running average and hold, the peaks, and the
//                plot's display list at 1200 × 500.
//   Scope        a 1000 ms span at 48 kHz: a window of 96,000 frames, the
//                trigger search, the measures and the trace's display list.
//   Vectorscope  16384 points as one path.
// The replays draw the same lists into an image of the plot's size.

#include <benchmark/benchmark.h>

#include "common/memory_audio.hpp"
#include "common/replay_frame.hpp"
#include "tonvel_ui/core/wavelab/lab_windows.hpp"
#include "tonvel_ui/core/wavelab/oscilloscope.hpp"
#include "tonvel_ui/core/wavelab/spectrum_picture.hpp"
#include "tonvel_ui/core/wavelab/vectorscope.hpp"

namespace {

namespace td = tonvel_design::core;
using namespace tonvel_ui::core;

constexpr double kRate = 48000;
constexpr double kWidth = 1200;
constexpr double kHeight = 500;

// A minute of music, cut into windows at a cursor that moves each tick.
const tonvel_bench::MemoryAudio& minute() {
  static const tonvel_bench::MemoryAudio audio(tonvel_bench::music_like_stereo(60 * 48000, kRate), kRate);
  return audio;
}

double cursor_of(std::int64_t tick) { return 1.0 + static_cast<double>(tick % 3000) / 60.0; }

SpectrumSettings spectrum_settings() {
  SpectrumSettings s;
  s.size = 32768;
  s.peak_hold = true;
  return s;
}

void BM_SpectrumTick32768(benchmark::State& state) {
  SpectrumAccumulator accumulator;
  const SpectrumSettings settings = spectrum_settings();
  std::int64_t tick = 0;
  for (auto _ : state) {
    const std::optional<LabWindow> window = offline_window(minute(), cursor_of(tick++), settings.size);
    const SpectrumTick result = spectrum_tick(window, settings, "Rendered master", accumulator);
    td::DisplayList list = spectrum_display(*result.frame, settings, kWidth, kHeight, td::Appearance::dark);
    benchmark::DoNotOptimize(list.data());
    benchmark::DoNotOptimize(spectrum_readouts(*result.frame));
  }
}
BENCHMARK(BM_SpectrumTick32768)->Unit(benchmark::kMillisecond);

void BM_SpectrumReplay(benchmark::State& state) {
  SpectrumAccumulator accumulator;
  const SpectrumSettings settings = spectrum_settings();
  const SpectrumTick result =
      spectrum_tick(offline_window(minute(), 2, settings.size), settings, "Rendered master", accumulator);
  tonvel_bench::replay_frames(state, spectrum_display(*result.frame, settings, kWidth, kHeight, td::Appearance::dark),
                              static_cast<int>(kWidth), static_cast<int>(kHeight));
}
BENCHMARK(BM_SpectrumReplay)->Unit(benchmark::kMillisecond);

ScopeSettings scope_settings() {
  ScopeSettings s;
  s.span_ms = 1000;
  return s;
}

td::DisplayList scope_frame(std::int64_t tick) {
  const ScopeSettings settings = scope_settings();
  const std::int64_t span = scope_span_frames(kRate, settings.span_ms);
  const std::optional<LabWindow> window = offline_window(minute(), cursor_of(tick) + 2, 2 * span);
  const std::vector<float> mono = window->mono();
  const ScopeTrace trace = scope_trace(mono, span, settings);
  benchmark::DoNotOptimize(scope_readouts(trace, settings, kRate));
  return scope_display({mono, window->left, window->right}, span, trace, settings, kWidth, kHeight,
                       td::Appearance::dark);
}

void BM_ScopeTick96000(benchmark::State& state) {
  std::int64_t tick = 0;
  for (auto _ : state) {
    td::DisplayList list = scope_frame(tick++);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_ScopeTick96000)->Unit(benchmark::kMillisecond);

void BM_ScopeReplay(benchmark::State& state) {
  tonvel_bench::replay_frames(state, scope_frame(0), static_cast<int>(kWidth), static_cast<int>(kHeight));
}
BENCHMARK(BM_ScopeReplay)->Unit(benchmark::kMillisecond);

void BM_VectorscopeList16384(benchmark::State& state) {
  std::int64_t tick = 0;
  for (auto _ : state) {
    const std::optional<LabWindow> window = offline_window(minute(), cursor_of(tick++), 16384);
    td::DisplayList list = vectorscope_display(window->left, window->right, 600, 600, td::Appearance::dark);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_VectorscopeList16384)->Unit(benchmark::kMillisecond);

void BM_VectorscopeReplay16384(benchmark::State& state) {
  const std::optional<LabWindow> window = offline_window(minute(), 2, 16384);
  tonvel_bench::replay_frames(state, vectorscope_display(window->left, window->right, 600, 600, td::Appearance::dark),
                              600, 600);
}
BENCHMARK(BM_VectorscopeReplay16384)->Unit(benchmark::kMillisecond);

}  // namespace

#include "common/gui_bench_main.hpp"

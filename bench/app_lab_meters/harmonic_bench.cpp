// The harmonic lab measures the newest 32768 samples about three times a
// second (every 0.35 s), so one analysis must stay well under that period,
// and never on the main thread.
//   Analysis  one measurement of a 32768-frame window of a tone with nine
//             partials and a little noise, posted to the application's
//             worker pool as the lab posts it; timed on the wall clock
//             until the worker hands the result back.
//   Tick      what a tick does on the main thread: take the window, mix it
//             to mono and post the work (which is not run here).

#include <benchmark/benchmark.h>

#include <cmath>
#include <future>
#include <numbers>

#include "tonvel_bridge/analysis.hpp"
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"
#include "tonvel_ui/core/wavelab/lab_signal_port.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/models/wavelab/harmonic_lab_model.hpp"

namespace {

using namespace tonvel_ui;

// A 220 Hz tone whose n-th partial has 1/n of the first's amplitude, over
// faint noise, both sides, at 48 kHz.
core::LabWindow harmonic_bench_window() {
  core::LabWindow w;
  w.left.resize(core::kHarmonicLabFrames);
  std::uint32_t noise = 99;
  for (std::size_t i = 0; i < w.left.size(); ++i) {
    const double t = static_cast<double>(i) / 48000;
    double v = 0;
    for (int n = 1; n <= 9; ++n) v += 0.3 / n * std::sin(2 * std::numbers::pi * 220 * n * t);
    noise = noise * 1664525u + 1013904223u;
    v += 0.0005 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5);
    w.left[i] = static_cast<float>(v);
  }
  w.right = w.left;
  return w;
}

class HarmonicBenchSource final : public core::LabSignalPort {
 public:
  core::LabWindow held = harmonic_bench_window();
  std::string title() const override { return "bench"; }
  bool hold() const override { return false; }
  std::optional<core::LabWindow> window(std::int64_t) override { return held; }
};

// A clock that never fires: a tick is called by hand here.
class HarmonicBenchClock final : public models::Scheduler {
 public:
  double now() const override { return 0; }
  models::TimerHandle after(double, std::function<void()>) override { return nullptr; }
  models::TimerHandle every(double, std::function<void()>) override { return nullptr; }
};

// Keeps the posted work without running it.
class HarmonicBenchDrop final : public models::Executor {
 public:
  void post(std::function<void()> work) override { benchmark::DoNotOptimize(work); }
};

void BM_HarmonicAnalysis32768OnWorker(benchmark::State& state) {
  const std::vector<float> mono = harmonic_bench_window().mono();
  models::ThreadPoolExecutor pool(1);
  std::size_t partials = 0;
  for (auto _ : state) {
    std::promise<std::optional<tonvel_bridge::Measurement>> done;
    pool.post([&] { done.set_value(tonvel_bridge::TonvelAnalysis::measure(mono, 48000)); });
    const auto measured = done.get_future().get();
    if (!measured || !measured->fundamental_hz) state.SkipWithError("no fundamental");
    partials = measured ? measured->harmonics.size() : 0;
  }
  state.counters["partials"] = static_cast<double>(partials);
}
BENCHMARK(BM_HarmonicAnalysis32768OnWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HarmonicLabTickOnMainThread(benchmark::State& state) {
  HarmonicBenchSource source;
  HarmonicBenchClock clock;
  HarmonicBenchDrop drop;
  for (auto _ : state) {
    // A fresh lab each time: a lab whose measurement never lands stays busy.
    models::HarmonicLabModel lab(source, clock, drop);
    lab.measure();
    benchmark::DoNotOptimize(lab.busy());
  }
}
BENCHMARK(BM_HarmonicLabTickOnMainThread)->Unit(benchmark::kMicrosecond);

}  // namespace

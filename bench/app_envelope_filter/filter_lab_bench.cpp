// The filter lab's pictures at the largest sizes it draws: a response curve
// of 16385 bins (an FFT of 32768) resampled to a plot 2000 points wide, and
// the impulse trace of 8192 samples at the same width, each with its
// "before" curve (the budget: under 2 ms each). Then the engine's response
// measurement at an FFT of 32768, which is why the lab runs it on the
// executor and never on the main thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "tonvel_bridge/lab.hpp"
#include "tonvel_ui/core/wavelab/response_plot.hpp"

namespace {

namespace td = tonvel_design::core;
using namespace tonvel_ui::core;

constexpr double kFilterBenchWidth = 2000;
constexpr double kFilterBenchHeight = 240;

// A resonant low-pass shape over the bins, and a slightly different one.
std::vector<float> filter_bench_curve(std::size_t bins, double corner) {
  std::vector<float> v(bins);
  for (std::size_t k = 0; k < bins; ++k) {
    const double x = static_cast<double>(k) / corner;
    v[k] = static_cast<float>(-10 * std::log10(1 + std::pow(x, 4)) + 6 * std::exp(-(x - 1) * (x - 1) * 40));
  }
  return v;
}

// A decaying ring that stays above the threshold to its end.
std::vector<float> filter_bench_impulse(std::size_t n, double period) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    v[i] = static_cast<float>(std::exp(-t / 3000) * std::sin(2 * std::numbers::pi * t / period));
  }
  return v;
}

void BM_FilterResponsePlot(benchmark::State& state) {
  const std::vector<float> now = filter_bench_curve(16385, 400);
  const std::vector<float> before = filter_bench_curve(16385, 900);
  ResponsePlotInput in;
  in.title = "Magnitude (dB)";
  in.current = now;
  in.reference = std::span<const float>(before);
  in.bin_hz = 48000.0 / 32768;
  in.log = state.range(0) != 0;
  in.range = filter_magnitude_range(now);
  in.unit = "dB";
  for (auto _ : state) {
    td::DisplayList list = response_plot_display(in, kFilterBenchWidth, kFilterBenchHeight, 90, td::Appearance::light);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_FilterResponsePlot)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FilterImpulsePlot(benchmark::State& state) {
  const std::vector<float> now = filter_bench_impulse(8192, 37);
  const std::vector<float> before = filter_bench_impulse(8192, 53);
  for (auto _ : state) {
    td::DisplayList list = impulse_plot_display(now, std::span<const float>(before), 48000, kFilterBenchWidth,
                                                kFilterBenchHeight, td::Appearance::light);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_FilterImpulsePlot)->Unit(benchmark::kMicrosecond);

// What one run of the lab costs on its worker thread.
void BM_FilterEffectResponse(benchmark::State& state) {
  const std::map<std::string, tonvel_bridge::LabParam> parameters{
      {"cutoff", tonvel_bridge::LabParam::number(800)}, {"resonance", tonvel_bridge::LabParam::number(4)}};
  for (auto _ : state) {
    auto r = tonvel_bridge::TonvelLab::effect_response("filter", parameters, 48000, state.range(0), 0.1);
    if (!r) state.SkipWithError(r.error().description().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FilterEffectResponse)->Arg(8192)->Arg(32768)->Unit(benchmark::kMillisecond);

}  // namespace

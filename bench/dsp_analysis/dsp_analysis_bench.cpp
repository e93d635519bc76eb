// FFT and spectrum sizes, the cost of loudness and true-peak measurement per
// hour of stereo audio, and the resampler's real-time factor.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/two_tones.hpp"
#include "tonvel_dsp/analysis/fft/fft.hpp"
#include "tonvel_dsp/analysis/meters/loudness_meter.hpp"
#include "tonvel_dsp/analysis/resample/resampler.hpp"
#include "tonvel_dsp/analysis/fft/spectrum.hpp"
#include "tonvel_dsp/analysis/meters/true_peak.hpp"

namespace {

using namespace tonvel_dsp::analysis;

using tonvel_bench::two_tones;

void BM_FftForward(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const fft::Fft plan(n);
  const auto input = two_tones(n, 48000.0);
  std::vector<float> re(n), im(n);
  for (auto _ : state) {
    re = input;
    std::fill(im.begin(), im.end(), 0.0f);
    plan.forward(re, im);
    benchmark::DoNotOptimize(re.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_FftForward)->RangeMultiplier(2)->Range(256, 32768)->ArgName("n");

void BM_SpectrumAnalyzeDb(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  fft::Spectrum spectrum(n, fft::Window::kBlackmanHarris);
  const auto input = two_tones(n, 48000.0);
  std::vector<float> out(n / 2 + 1);
  for (auto _ : state) {
    spectrum.analyze_db(input, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_SpectrumAnalyzeDb)->RangeMultiplier(2)->Range(256, 32768)->ArgName("n");

// Integrated loudness plus true peak of both channels over 10 s of stereo at
// 48 kHz; the counter reports CPU seconds per hour of audio.
void BM_LoudnessAndTruePeakPerHour(benchmark::State& state) {
  constexpr double kSeconds = 10.0;
  const auto left = two_tones(static_cast<size_t>(48000 * kSeconds), 48000.0);
  const auto right = two_tones(static_cast<size_t>(48000 * kSeconds), 44100.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(meters::integrated_lufs(left, right, 48000));
    benchmark::DoNotOptimize(meters::true_peak_dbtp(left, 48000.0f));
    benchmark::DoNotOptimize(meters::true_peak_dbtp(right, 48000.0f));
  }
  // Inverted rate: seconds per iteration / (10 / 3600), the seconds one hour
  // of audio takes.
  state.counters["cpu_s_per_audio_hour"] = benchmark::Counter(
      kSeconds / 3600.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoudnessAndTruePeakPerHour)->Unit(benchmark::kMillisecond);

// Resampling 10 s of mono audio from 44.1 to 48 kHz; the counter is seconds of
// audio converted per second of CPU.
void BM_Resample44100To48000(benchmark::State& state) {
  constexpr double kSeconds = 10.0;
  const auto x = two_tones(static_cast<size_t>(44100 * kSeconds), 44100.0);
  const resample::Resampler resampler(44100, 48000);
  for (auto _ : state) {
    auto y = resampler.process(x);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Resample44100To48000)->Unit(benchmark::kMillisecond);

}  // namespace

// The waveform of a whole file at 2000 points: one overview call per lane and
// four paths per lane, so a sixty-minute 48 kHz stereo file must cost what a
// one-minute one does (the budget: under 2 ms). The engine library builds a
// file's overview pyramid on its first call; that happens before timing, as
// it does once per file in the application.
//
// Then one frame of each lab picture replayed with QPainter into an image of
// its size (the budget: well under 16 ms): a stereo waveform 2000 points wide
// and an envelope plot with its guides, labels and dashed ideal curve.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include "common/replay_frame.hpp"
#include "tonvel_render/file.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/envelope_plot.hpp"
#include "tonvel_ui/core/waveform_picture.hpp"

namespace {

namespace td = tonvel_design::core;
using namespace tonvel_ui::core;

constexpr std::uint32_t kRate = 48000;
constexpr double kWidth = 2000;
constexpr double kHeight = 200;

// Music-like stereo: a tone under a slow swell, with a little noise, so
// every bucket has its own minimum, maximum and RMS.
tonvel_render::AudioData music_like(std::int64_t minutes) {
  const auto frames = static_cast<std::size_t>(minutes * 60 * kRate);
  std::vector<float> left(frames), right(frames);
  std::uint32_t noise = 0x12345678u;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swell = 0.5 + 0.45 * std::sin(2 * std::numbers::pi * t / 7.3);
    noise = noise * 1664525u + 1013904223u;
    const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.05;
    left[i] = static_cast<float>(swell * std::sin(2 * std::numbers::pi * 220 * t) + hiss);
    right[i] = static_cast<float>(swell * std::sin(2 * std::numbers::pi * 330 * t) - hiss);
  }
  return tonvel_render::AudioData::stereo(kRate, std::move(left), std::move(right));
}

// Each length's file, written as 16-bit WAV and decoded once.
std::shared_ptr<const tonvel_bridge::DecodedAudio> decoded(std::int64_t minutes) {
  static tonvel_testing::TempDir dir("tonvel-bench-waveform");
  static std::map<std::int64_t, std::shared_ptr<const tonvel_bridge::DecodedAudio>> files;
  auto& file = files[minutes];
  if (file) return file;
  const auto path = dir / (std::to_string(minutes) + "min.wav");
  tonvel_render::file::EncodeOptions options;
  options.sample_format = tonvel_render::file::SampleFormat::Pcm16;
  if (!tonvel_render::file::write_audio_file(path, music_like(minutes), options)) return nullptr;
  auto opened = tonvel_bridge::DecodedAudio::open(path.string());
  if (!opened) return nullptr;
  file = *opened;
  // The fresh file's pages are the page cache's; they are not this
  // benchmark's subject.
  std::filesystem::remove(path);
  return file;
}

const WaveformRequest kWhole{0, std::nullopt, td::color(td::ColorToken::wave, td::Appearance::dark), true};

void BM_WaveformDisplayList(benchmark::State& state) {
  const auto audio = decoded(state.range(0));
  if (!audio) {
    state.SkipWithError("the file could not be made");
    return;
  }
  const DecodedWaveformAudio source(audio);
  // Builds the overview pyramid of both channels.
  benchmark::DoNotOptimize(waveform_display(source, kWhole, kWidth, kHeight, td::Appearance::dark));
  for (auto _ : state) {
    td::DisplayList list = waveform_display(source, kWhole, kWidth, kHeight, td::Appearance::dark);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["minutes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WaveformDisplayList)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

// The list has the same size for any length; the one-minute file is quick
// to make.
void BM_WaveformReplay(benchmark::State& state) {
  const auto audio = decoded(1);
  if (!audio) {
    state.SkipWithError("the file could not be made");
    return;
  }
  const DecodedWaveformAudio source(audio);
  tonvel_bench::replay_frames(state, waveform_display(source, kWhole, kWidth, kHeight, td::Appearance::dark),
                              static_cast<int>(kWidth), static_cast<int>(kHeight));
}
BENCHMARK(BM_WaveformReplay)->Unit(benchmark::kMillisecond);

// A one-second note measured every 10 ms, on a 600 × 300 canvas.
tonvel_bridge::EnvelopeMeasurement measured_note() {
  tonvel_bridge::EnvelopeMeasurement m;
  m.hop = 480;
  m.hop_sec = 0.01;
  for (int i = 0; i < 100; ++i) m.envelope.push_back(static_cast<float>(adsr_level({0.03, 0.15, 0.5, 0.25}, i / 100.0, 0.6)));
  m.peak = 1;
  return m;
}

void BM_EnvelopePlotDisplayList(benchmark::State& state) {
  const auto m = measured_note();
  for (auto _ : state) {
    td::DisplayList list =
        envelope_plot_display(m, 0.6, ADSRSpec{0.03, 0.15, 0.5, 0.25}, 600, 300, td::Appearance::light);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_EnvelopePlotDisplayList)->Unit(benchmark::kMicrosecond);

void BM_EnvelopePlotReplay(benchmark::State& state) {
  tonvel_bench::replay_frames(
      state,
      envelope_plot_display(measured_note(), 0.6, ADSRSpec{0.03, 0.15, 0.5, 0.25}, 600, 300, td::Appearance::light),
      600, 300);
}
BENCHMARK(BM_EnvelopePlotReplay)->Unit(benchmark::kMillisecond);

}  // namespace

#include "common/gui_bench_main.hpp"

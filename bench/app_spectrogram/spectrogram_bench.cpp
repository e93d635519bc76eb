// The spectrogram's work on the main thread.
//   Tick          one live redraw at its heaviest: a stall of twelve hops
//                 gives twelve FFTs of 8192 frames (a window of 8192 + 11 ×
//                 2048 frames), then the image of the 600 stored columns at
//                 1250 × 674, the export's plot size (the twelve new
//                 columns painted, the others' rows kept). Budget 4 ms.
//   Feed12Ffts    the feeding step of the tick alone.
//   ImageMemcpy   the floor of the image: a memcpy of its 3.4 MB.
//   Analyse10Min  the whole-file picture of ten minutes of 48 kHz stereo:
//                 the analysis (2048-point FFTs spread to about 600 columns)
//                 and the image. Counter: columns per second.
//   ImageFresh600 the image step alone, painted afresh; ImageRepaint600
//                 the engine's repaint, which keeps each column's rows.
//   Fftw          with FFTW installed: the same 600 Hann-windowed columns
//                 of the channels' mean, in dB, through FFTW's r2c plan
//                 made with FFTW_MEASURE, side by side with ours
//                 (ratio above 1: ours is slower).
//   WholeFilePng10Min  what the PNG export of the same ten minutes costs:
//                 the analysis, the export canvas (image, axes, caption)
//                 replayed at 2800 × 1520 and encoded as PNG in memory.
//   Sox           `sox ten.wav -n spectrogram -x 600 -y 1025 -o s.png` on
//                 the same ten minutes written as a 16-bit WAV, timed as a
//                 process (skipped without sox): the same FFT length and
//                 column count, but sox also decodes the file and encodes
//                 the PNG, which Analyse10Min leaves out.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/memory_audio.hpp"
#include "common/run_program.hpp"
#include "common/timed_process.hpp"
#include "peers/side_by_side.hpp"
#include "tonvel_render/file.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/wavelab/lab_windows.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_engine.hpp"
#include "tonvel_ui/core/wavelab/spectrogram_picture.hpp"
#include "tonvel_ui/views/wavelab/spectrogram_export.hpp"

#ifdef TONVEL_BENCH_WITH_FFTW
#include <fftw3.h>
#endif

namespace {

using namespace tonvel_ui::core;
using tonvel_bridge::FFTWindow;

constexpr double kRate = 48000;
constexpr std::int64_t kImageWidth = 1250;
constexpr std::int64_t kImageHeight = 674;

const tonvel_bench::MemoryAudio& ten_minutes() {
  static const tonvel_bench::MemoryAudio audio(tonvel_bench::music_like_stereo(10 * 60 * 48000, kRate), kRate);
  return audio;
}

// A live source over the ten minutes: the newest frames up to a stamp the
// benchmark moves.
class MovingSignal final : public LabSignalPort {
 public:
  std::uint64_t stamp = 60 * 48000;

  std::string title() const override { return "Engine: master (live)"; }
  bool hold() const override { return false; }
  std::optional<LabWindow> window(std::int64_t frames) override {
    return offline_window(ten_minutes(), static_cast<double>(stamp) / kRate, frames);
  }
};

void BM_Tick12Ffts8192(benchmark::State& state) {
  constexpr std::int64_t size = 8192;
  constexpr std::int64_t hop = 2048;
  SpectrogramEngine engine(600);
  MovingSignal signal;
  // A full history first, as after ten seconds of playing.
  for (int i = 0; i < 60; ++i) {
    engine.feed(signal, size, hop, FFTWindow::Hann);
    signal.stamp += 12 * hop;
  }
  for (auto _ : state) {
    signal.stamp += 12 * hop;
    if (signal.stamp > 590 * 48000) signal.stamp = 60 * 48000;
    engine.feed(signal, size, hop, FFTWindow::Hann);
    std::optional<SpectrogramImage> image =
        engine.image(kImageWidth, kImageHeight, 30, kRate / 2, true, -100, ColorMap::viridis);
    benchmark::DoNotOptimize(image->pixels->data());
  }
  state.counters["columns"] = static_cast<double>(engine.history().count());
}
BENCHMARK(BM_Tick12Ffts8192)->Unit(benchmark::kMillisecond);

// The feeding step of the tick alone: the window and the twelve FFTs.
void BM_Feed12Ffts8192(benchmark::State& state) {
  constexpr std::int64_t size = 8192;
  constexpr std::int64_t hop = 2048;
  SpectrogramEngine engine(600);
  MovingSignal signal;
  engine.feed(signal, size, hop, FFTWindow::Hann);
  for (auto _ : state) {
    signal.stamp += 12 * hop;
    if (signal.stamp > 590 * 48000) signal.stamp = 60 * 48000;
    engine.feed(signal, size, hop, FFTWindow::Hann);
  }
}
BENCHMARK(BM_Feed12Ffts8192)->Unit(benchmark::kMillisecond);

void BM_ImageMemcpy(benchmark::State& state) {
  const std::size_t bytes = kImageWidth * kImageHeight * 4;
  std::vector<std::uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImageMemcpy)->Unit(benchmark::kMillisecond);

void BM_Analyse10Min(benchmark::State& state) {
  SpectrogramEngine engine(600);
  for (auto _ : state) {
    engine.analyse(ten_minutes(), 2048, 512, FFTWindow::Hann);
    std::optional<SpectrogramImage> image =
        engine.image(kImageWidth, kImageHeight, 30, kRate / 2, true, -100, ColorMap::viridis);
    benchmark::DoNotOptimize(image->pixels->data());
  }
  state.counters["columns_per_s"] =
      benchmark::Counter(static_cast<double>(engine.history().count()) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["hop"] = static_cast<double>(engine.hop());
}
BENCHMARK(BM_Analyse10Min)->Unit(benchmark::kMillisecond);

// The image step alone: painted afresh from the 600 columns of the whole
// file, and repainted by the engine, which keeps each column's rows.
void BM_ImageFresh600(benchmark::State& state) {
  SpectrogramEngine engine(600);
  engine.analyse(ten_minutes(), 2048, 512, FFTWindow::Hann);
  for (auto _ : state) {
    std::optional<SpectrogramImage> image = spectrogram_image(engine.history(), engine.size(), engine.sample_rate(),
                                                              kImageWidth, kImageHeight, 30, kRate / 2, true, -100,
                                                              ColorMap::viridis);
    benchmark::DoNotOptimize(image->pixels->data());
  }
}
BENCHMARK(BM_ImageFresh600)->Unit(benchmark::kMillisecond);

void BM_ImageRepaint600(benchmark::State& state) {
  SpectrogramEngine engine(600);
  engine.analyse(ten_minutes(), 2048, 512, FFTWindow::Hann);
  for (auto _ : state) {
    std::optional<SpectrogramImage> image =
        engine.image(kImageWidth, kImageHeight, 30, kRate / 2, true, -100, ColorMap::viridis);
    benchmark::DoNotOptimize(image->pixels->data());
  }
}
BENCHMARK(BM_ImageRepaint600)->Unit(benchmark::kMillisecond);

void BM_WholeFilePng10Min(benchmark::State& state) {
  SpectrogramEngine engine(600);
  const SpectrogramSettings settings;
  std::size_t bytes = 0;
  for (auto _ : state) {
    engine.analyse(ten_minutes(), settings.size, spectrogram_hop(settings), FFTWindow::Hann);
    const std::optional<tonvel_design::core::DisplayList> canvas =
        spectrogram_export_display(engine, settings, "Ten minutes");
    const QByteArray png = tonvel_ui::views::encode_png(tonvel_ui::views::render_spectrogram_canvas(*canvas));
    bytes = static_cast<std::size_t>(png.size());
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeFilePng10Min)->Unit(benchmark::kMillisecond);

void BM_SoxSpectrogram10Min(benchmark::State& state) {
  if (tonvel_bench::run_program({"sox", "--version"}).exit_code != 0) {
    state.SkipWithError("sox is not installed");
    return;
  }
  static tonvel_testing::TempDir dir("tonvel-bench-spectrogram");
  const std::filesystem::path wav = dir / "ten.wav";
  if (!std::filesystem::exists(wav)) {
    tonvel_render::file::EncodeOptions options;
    options.sample_format = tonvel_render::file::SampleFormat::Pcm16;
    const auto& ch = ten_minutes().data();
    if (!tonvel_render::file::write_audio_file(wav, tonvel_render::AudioData::stereo(48000, ch[0], ch[1]), options)) {
      state.SkipWithError("the input file could not be written");
      return;
    }
  }
  const std::string png = (dir / "s.png").string();
  for (auto _ : state) {
    const tonvel_bench::TimedRun run = tonvel_bench::run_timed(
        {"sox", wav.string(), "-n", "spectrogram", "-x", "600", "-y", "1025", "-o", png}, dir.path());
    if (run.exit_code != 0) {
      state.SkipWithError("sox failed");
      return;
    }
    state.SetIterationTime(run.wall_seconds);
  }
}
BENCHMARK(BM_SoxSpectrogram10Min)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

#ifdef TONVEL_BENCH_WITH_FFTW

// The columns the analysis computes, by FFTW: the channels' mean over each
// span, the periodic Hann window, the r2c transform and the sine-calibrated
// level in dB of each bin.
class FftwColumns {
 public:
  explicit FftwColumns(std::int64_t size)
      : size_(size),
        in_(static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(size)))),
        out_(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(size / 2 + 1)))),
        plan_(fftwf_plan_dft_r2c_1d(static_cast<int>(size), in_, out_, FFTW_MEASURE)),
        window_(static_cast<std::size_t>(size)) {
    double sum = 0;
    for (std::int64_t i = 0; i < size; ++i) {
      window_[static_cast<std::size_t>(i)] =
          static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(size)));
      sum += window_[static_cast<std::size_t>(i)];
    }
    scale_ = static_cast<float>(2.0 / sum);
  }
  ~FftwColumns() {
    fftwf_destroy_plan(plan_);
    fftwf_free(out_);
    fftwf_free(in_);
  }
  FftwColumns(const FftwColumns&) = delete;
  FftwColumns& operator=(const FftwColumns&) = delete;

  std::vector<float> column(const tonvel_bench::MemoryAudio& audio, std::int64_t start) {
    const auto& l = audio.data()[0];
    const auto& r = audio.data()[1];
    for (std::int64_t i = 0; i < size_; ++i) {
      const auto k = static_cast<std::size_t>(start + i);
      in_[i] = (l[k] + r[k]) * 0.5f * window_[static_cast<std::size_t>(i)];
    }
    fftwf_execute(plan_);
    std::vector<float> db(static_cast<std::size_t>(size_ / 2 + 1));
    for (std::size_t k = 0; k < db.size(); ++k) {
      const float m = std::sqrt(out_[k][0] * out_[k][0] + out_[k][1] * out_[k][1]) * scale_;
      db[k] = m > 1e-10f ? 20 * std::log10(m) : -200.0f;
    }
    return db;
  }

 private:
  std::int64_t size_;
  float* in_;
  fftwf_complex* out_;
  fftwf_plan plan_;
  std::vector<float> window_;
  float scale_ = 1;
};

void BM_Analyse10MinFftw(benchmark::State& state) {
  SpectrogramEngine engine(600);
  FftwColumns fftw(2048);
  tonvel_bench::SideBySide sides({"tonvel", "fftw_r2c_measure"}, tonvel_bench::SideBySide::Clock::kThreadCpu);
  std::int64_t columns = 0;
  for (auto _ : state) {
    sides.time(0, [&] { engine.analyse(ten_minutes(), 2048, 512, FFTWindow::Hann); });
    const std::int64_t hop = engine.hop();
    const std::int64_t last = ten_minutes().frames() - 2048;
    sides.time(1, [&] {
      SpectrumHistory history(600);
      for (std::int64_t start = 0; start <= last; start += hop) history.push(fftw.column(ten_minutes(), start));
      benchmark::DoNotOptimize(history.columns().data());
    });
    columns = engine.history().count();
  }
  sides.add_counters(state, 1e3, "ms");
  state.counters["columns"] = static_cast<double>(columns);
}
BENCHMARK(BM_Analyse10MinFftw)->Unit(benchmark::kMillisecond)->Iterations(30);

#endif

}  // namespace

#include "common/gui_bench_main.hpp"

// The wave editor at its limit: 86,400,000 frames (30 minutes at 48 kHz) in
// two channels, 691 MB of samples, which every change of the edit list
// copies and processes afresh.
//   EditList      the list gain -6 dB, reverse, normalise -1 dBFS applied
//                 into the reused edited copy, then the peaks of both
//                 channels: what one click costs. Counter: bytes of the
//                 signal per second.
//   Memcpy        the floor: a copy of the same bytes, the first pass of
//                 every application.
//   Sox           `sox in.wav -t f32 /dev/null gain -6 reverse` on the same
//                 signal written as a float WAV, timed as a process
//                 (skipped without sox).
//   Frame         one frame of the waveform, 1500 × 400 points at 1000
//                 frames per point, read from the peaks: its display list,
//                 and replayed with QPainter. The budget is 4 ms.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "common/memory_audio.hpp"
#include "common/replay_frame.hpp"
#include "common/run_program.hpp"
#include "common/timed_process.hpp"
#include "tonvel_render/file.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/wavelab/wave_edit.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_picture.hpp"
#include "tonvel_ui/core/wavelab/wave_editor_texts.hpp"

namespace {

namespace td = tonvel_design::core;
using namespace tonvel_ui::core;

constexpr double kRate = 48000;
constexpr std::int64_t kFrames = kWaveEditorMaxFrames;

const WaveChannels& source() {
  static const WaveChannels channels = tonvel_bench::music_like_stereo(kFrames, kRate);
  return channels;
}

double bytes_of(const WaveChannels& channels) {
  double bytes = 0;
  for (const auto& ch : channels) bytes += static_cast<double>(ch.size() * sizeof(float));
  return bytes;
}

WaveEditList the_list() {
  WaveEditList list;
  list.edits = {WaveEdit::gain(0, kFrames, -6), WaveEdit::reverse(0, kFrames), WaveEdit::normalize(-1)};
  return list;
}

void BM_EditList86M(benchmark::State& state) {
  const WaveEditList list = the_list();
  WaveChannels processed;
  std::vector<WavePeaks> peaks;
  // The edited copy exists once something is loaded; making the signal and
  // the copy's first pages is not the edit's cost.
  list.apply(source(), processed);
  for (auto _ : state) {
    list.apply(source(), processed);
    peaks.clear();
    for (const auto& ch : processed) peaks.emplace_back(ch);
    benchmark::DoNotOptimize(peaks.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes_of(source())));
}
BENCHMARK(BM_EditList86M)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Memcpy86M(benchmark::State& state) {
  WaveChannels copy(source().size(), std::vector<float>(static_cast<std::size_t>(kFrames)));
  for (auto _ : state) {
    for (std::size_t c = 0; c < copy.size(); ++c)
      std::memcpy(copy[c].data(), source()[c].data(), source()[c].size() * sizeof(float));
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes_of(source())));
}
BENCHMARK(BM_Memcpy86M)->Unit(benchmark::kMillisecond);

void BM_SoxGainReverse86M(benchmark::State& state) {
  if (tonvel_bench::run_program({"sox", "--version"}).exit_code != 0) {
    state.SkipWithError("sox is not installed");
    return;
  }
  static tonvel_testing::TempDir dir("tonvel-bench-wave-editor");
  const std::filesystem::path wav = dir / "in.wav";
  if (!std::filesystem::exists(wav)) {
    tonvel_render::file::EncodeOptions options;
    options.sample_format = tonvel_render::file::SampleFormat::Float32;
    const auto& ch = source();
    if (!tonvel_render::file::write_audio_file(wav, tonvel_render::AudioData::stereo(48000, ch[0], ch[1]), options)) {
      state.SkipWithError("the input file could not be written");
      return;
    }
  }
  double wall = 0;
  for (auto _ : state) {
    const tonvel_bench::TimedRun run =
        tonvel_bench::run_timed({"sox", wav.string(), "-t", "f32", "/dev/null", "gain", "-6", "reverse"}, dir.path());
    if (run.exit_code != 0) {
      state.SkipWithError("sox failed");
      return;
    }
    wall += run.wall_seconds;
    state.SetIterationTime(run.wall_seconds);
  }
  state.counters["wall_ms"] = wall / static_cast<double>(state.iterations()) * 1000;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes_of(source())));
}
BENCHMARK(BM_SoxGainReverse86M)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

td::DisplayList frame_at_1000(const WaveChannels& channels, const std::vector<WavePeaks>& peaks, double start) {
  const WaveEditorPicture picture{&channels, &peaks, {start, 1000}, FrameRange{10'000'000, 12'000'000}};
  return wave_editor_display(picture, 1500, 400, td::Appearance::dark);
}

const std::vector<WavePeaks>& source_peaks() {
  static const std::vector<WavePeaks> peaks{WavePeaks(source()[0]), WavePeaks(source()[1])};
  return peaks;
}

void BM_WaveformFrame1000(benchmark::State& state) {
  // The peaks are built when the signal is loaded or edited, not per frame.
  source_peaks();
  double start = 0;
  for (auto _ : state) {
    td::DisplayList list = frame_at_1000(source(), source_peaks(), start);
    start = start > 80'000'000 ? 0 : start + 12'345;
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_WaveformFrame1000)->Unit(benchmark::kMillisecond);

void BM_WaveformFrame1000Replay(benchmark::State& state) {
  tonvel_bench::replay_frames(state, frame_at_1000(source(), source_peaks(), 9'000'000), 1500, 400);
}
BENCHMARK(BM_WaveformFrame1000Replay)->Unit(benchmark::kMillisecond);

}  // namespace

#include "common/gui_bench_main.hpp"

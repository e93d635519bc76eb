// Encoding and decoding ten minutes of stereo 48 kHz 24-bit music-like
// audio with our FLAC codec and with the reference tool (`flac -0 -f` and
// `flac -d` on the same audio), timed as wall clock. Each benchmark reports
// multiples of real time and MB/s of PCM (3 bytes per sample); a table at
// the end puts the two side by side with the file sizes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "flac/decoder.hpp"
#include "flac/encoder.hpp"
#include "support/music_like.hpp"
#include "support/raw_pcm.hpp"
#include "support/run_program.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_render/file.hpp"

namespace {

using namespace tonvel_render;

constexpr uint32_t kRate = 48000;
constexpr uint32_t kBits = 24;
constexpr uint64_t kSeconds = 600;
constexpr uint64_t kFrames = kSeconds * kRate;
constexpr double kPcmMegabytes = kFrames * 2 * 3 / 1e6;

// The audio, its WAV and FLAC files, made once for every benchmark.
struct Material {
  tonvel_testing::TempDir dir{"tonvel-bench"};
  std::vector<std::vector<int32_t>> channels = testing::music_like(2, kFrames, kRate, kBits);
  std::filesystem::path wav = dir / "music.wav";
  std::filesystem::path ours = dir / "ours.flac";
  std::filesystem::path theirs = dir / "reference.flac";
  std::vector<uint8_t> encoded;

  Material() {
    AudioData audio;
    audio.sample_rate = kRate;
    for (const auto& ch : channels) {
      std::vector<float>& out = audio.channels.emplace_back(ch.size());
      for (size_t i = 0; i < ch.size(); ++i) out[i] = static_cast<float>(ch[i]) / 8388608.0f;
    }
    file::EncodeOptions options;
    options.sample_format = file::SampleFormat::Pcm24;
    options.format = file::FileFormat::Wav;
    if (!file::write_audio_file(wav, audio, options)) std::abort();
    encoded = *flac::encode(channels, kRate, kBits);
    testing::write_bytes(ours, encoded);
  }
};

Material& material() {
  static Material m;
  return m;
}

// Seconds per iteration of each benchmark, for the closing table.
std::map<std::string, double>& seconds_by_name() {
  static std::map<std::string, double> s;
  return s;
}

void report(benchmark::State& state, const std::string& name, double seconds) {
  state.counters["x_realtime"] = static_cast<double>(kSeconds) / seconds;
  state.counters["MB/s"] = kPcmMegabytes / seconds;
  seconds_by_name()[name] = seconds;
}

template <class F>
double time_once(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EncodeOurs(benchmark::State& state) {
  Material& m = material();
  double seconds = 0;
  for (auto _ : state) {
    seconds = time_once([&] { benchmark::DoNotOptimize(flac::encode(m.channels, kRate, kBits)); });
    state.SetIterationTime(seconds);
  }
  report(state, "encode ours", seconds);
}

void BM_EncodeFlac0(benchmark::State& state) {
  Material& m = material();
  double seconds = 0;
  for (auto _ : state) {
    seconds = time_once([&] {
      if (testing::run_program({"flac", "-0", "-f", "-s", "-o", m.theirs.string(), m.wav.string()}) != 0) {
        state.SkipWithError("flac -0 failed (is flac installed?)");
      }
    });
    state.SetIterationTime(seconds);
  }
  report(state, "encode flac -0", seconds);
}

void BM_DecodeOurs(benchmark::State& state) {
  Material& m = material();
  double seconds = 0;
  for (auto _ : state) {
    seconds = time_once([&] { benchmark::DoNotOptimize(flac::decode(m.encoded, kFrames)); });
    state.SetIterationTime(seconds);
  }
  report(state, "decode ours", seconds);
}

void BM_DecodeFlac(benchmark::State& state) {
  Material& m = material();
  const std::string out = (m.dir / "decoded.wav").string();
  double seconds = 0;
  for (auto _ : state) {
    seconds = time_once([&] {
      if (testing::run_program({"flac", "-d", "-f", "-s", "-o", out, m.ours.string()}) != 0) {
        state.SkipWithError("flac -d failed (is flac installed?)");
      }
    });
    state.SetIterationTime(seconds);
  }
  report(state, "decode flac -d", seconds);
}

BENCHMARK(BM_EncodeOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeFlac0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeFlac)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void print_comparison() {
  const auto& s = seconds_by_name();
  auto get = [&](const char* name) {
    const auto it = s.find(name);
    return it == s.end() ? 0.0 : it->second;
  };
  Material& m = material();
  const double wav_mb = static_cast<double>(std::filesystem::file_size(m.wav)) / 1e6;
  const double ours_mb = static_cast<double>(m.encoded.size()) / 1e6;
  std::error_code ec;
  const double theirs_mb = static_cast<double>(std::filesystem::file_size(m.theirs, ec)) / 1e6;
  std::printf("\n%-16s %10s %12s %10s\n", "", "seconds", "x realtime", "MB/s");
  for (const char* name : {"encode ours", "encode flac -0", "decode ours", "decode flac -d"}) {
    const double t = get(name);
    std::printf("%-16s %10.3f %12.1f %10.1f\n", name, t, t > 0 ? kSeconds / t : 0.0,
                t > 0 ? kPcmMegabytes / t : 0.0);
  }
  if (get("encode ours") > 0 && get("decode ours") > 0) {
    std::printf("\nencode speed, ours / flac -0: %.2f\n", get("encode flac -0") / get("encode ours"));
    std::printf("decode speed, ours / flac -d: %.2f\n", get("decode flac -d") / get("decode ours"));
  }
  std::printf("\nsizes: WAV %.1f MB, ours %.1f MB (%.1f%%), flac -0 %.1f MB (%.1f%%)\n", wav_mb, ours_mb,
              100 * ours_mb / wav_mb, theirs_mb, 100 * theirs_mb / wav_mb);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_comparison();
  return 0;
}

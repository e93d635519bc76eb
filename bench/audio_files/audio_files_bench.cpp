// The FLAC codec on ten minutes of stereo 48 kHz 24-bit music-like audio,
// whole process against whole process, as a user compares them: our codec
// as a program (flac_file_tool: WAV in, FLAC out, and back) against the
// reference `flac` at -0, -2 and -5 and `flac -d`, on the same files; and
// reading a file through the file interface (audio_read_tool: the float
// WAV, the 24-bit WAV and the FLAC file into memory) against `sox FILE -n
// stat` and `flac -d` to /dev/null. Each run reports wall time, processor
// time and peak memory (/usr/bin/time); a table at the end puts them side
// by side with the ratios of processor time and the file sizes. Without
// `flac` or `sox` their rows are skipped and say so. For figures to compare,
// pin the benchmark to one processor (taskset -c N).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/run_program.hpp"
#include "file/quantise.hpp"
#include "common/timed_process.hpp"
#include "support/music_like.hpp"
#include "tonvel_render/file.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

using namespace tonvel_render;

constexpr uint32_t kRate = 48000;
constexpr uint32_t kBits = 24;
constexpr uint64_t kSeconds = 600;
constexpr uint64_t kFrames = kSeconds * kRate;

std::string tool() { return tonvel_bench::sibling_program("tonvel_flac_file_tool").string(); }
std::string reader() { return tonvel_bench::sibling_program("tonvel_audio_read_tool").string(); }

// The audio as a 24-bit and a float WAV file and as FLAC from our encoder,
// made once.
struct Material {
  tonvel_testing::TempDir dir{"tonvel-bench"};
  std::filesystem::path wav = dir / "music.wav";
  std::filesystem::path float_wav = dir / "music-float.wav";
  std::filesystem::path ours = dir / "ours.flac";
  bool ready = false;

  Material() {
    const auto channels = testing::music_like(2, kFrames, kRate, kBits);
    AudioData audio;
    audio.sample_rate = kRate;
    for (const auto& ch : channels) {
      std::vector<float>& out = audio.channels.emplace_back(ch.size());
      for (size_t i = 0; i < ch.size(); ++i) out[i] = static_cast<float>(ch[i]) / 8388608.0f;
    }
    file::EncodeOptions options;
    options.sample_format = file::SampleFormat::Pcm24;
    options.format = file::FileFormat::Wav;
    file::EncodeOptions float_options;
    float_options.sample_format = file::SampleFormat::Float32;
    ready = file::write_audio_file(wav, audio, options).has_value() &&
            file::write_audio_file(float_wav, audio, float_options).has_value() &&
            tonvel_bench::run_program({tool(), "encode", wav.string(), ours.string()}).exit_code == 0;
  }
};

Material& material() {
  static Material m;
  return m;
}

struct Row {
  tonvel_bench::TimedRun run;
  std::optional<uint64_t> bytes;  // the file written, when it was
  bool writes = true;             // false for a read
};

std::map<std::string, Row>& rows() {
  static std::map<std::string, Row> r;
  return r;
}

// `written` is the file the command writes; none for a read.
void measure(benchmark::State& state, const std::string& name, const std::vector<std::string>& command,
             const std::optional<std::filesystem::path>& written) {
  Material& m = material();
  if (!m.ready) {
    state.SkipWithError("the test material could not be made");
    return;
  }
  tonvel_bench::TimedRun run;
  for (auto _ : state) {
    run = tonvel_bench::run_timed(command, m.dir.path(), (m.dir / "stderr.txt").string());
    if (run.exit_code != 0) {
      state.SkipWithError((name + " failed (are flac and sox installed?)").c_str());
      return;
    }
    state.SetIterationTime(run.wall_seconds);
  }
  state.counters["cpu_s"] = run.cpu_seconds;
  state.counters["x_realtime_cpu"] = static_cast<double>(kSeconds) / run.cpu_seconds;
  state.counters["peak_MiB"] = run.peak_mib;
  if (!written) {
    rows()[name] = Row{run, std::nullopt, false};
    return;
  }
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(*written, ec);
  rows()[name] = Row{run, ec ? std::nullopt : std::optional<uint64_t>(size)};
}

void BM_EncodeOurs(benchmark::State& state) {
  Material& m = material();
  const auto out = m.dir / "encoded-ours.flac";
  measure(state, "encode ours", {tool(), "encode", m.wav.string(), out.string()}, out);
}

void BM_EncodeFlac(benchmark::State& state) {
  Material& m = material();
  const std::string level = "-" + std::to_string(state.range(0));
  const auto out = m.dir / ("encoded" + level + ".flac");
  measure(state, "encode flac " + level, {"flac", level, "-f", "-s", "-o", out.string(), m.wav.string()}, out);
}

void BM_DecodeOurs(benchmark::State& state) {
  Material& m = material();
  const auto out = m.dir / "decoded-ours.wav";
  measure(state, "decode ours", {tool(), "decode", m.ours.string(), out.string()}, out);
}

void BM_DecodeFlac(benchmark::State& state) {
  Material& m = material();
  const auto out = m.dir / "decoded-flac.wav";
  measure(state, "decode flac -d", {"flac", "-d", "-f", "-s", "-o", out.string(), m.ours.string()}, out);
}

// The three files read whole into memory, as the flat interface reads a
// file for the wave lab or the preview, against the reference tools that
// read the same file: sox computing its statistics, flac decoding to
// /dev/null. Argument: 0 the float WAV, 1 the 24-bit WAV, 2 the FLAC file.
const char* const kReadNames[] = {"f32 wav", "24-bit wav", "flac"};

std::filesystem::path read_material(int which) {
  Material& m = material();
  return which == 0 ? m.float_wav : which == 1 ? m.wav : m.ours;
}

void BM_ReadOurs(benchmark::State& state) {
  const auto which = static_cast<int>(state.range(0));
  measure(state, std::string("read ours ") + kReadNames[which], {reader(), read_material(which).string()},
          std::nullopt);
}

void BM_ReadReference(benchmark::State& state) {
  const auto which = static_cast<int>(state.range(0));
  const std::string file = read_material(which).string();
  if (which == 2) {
    measure(state, "read flac -d", {"flac", "-d", "-s", "-f", "-o", "/dev/null", file}, std::nullopt);
  } else {
    measure(state, std::string("read sox stat ") + kReadNames[which], {"sox", file, "-n", "stat"}, std::nullopt);
  }
}

// In memory, what an offline render's writer does to every file: floats
// to dithered 24-bit words, frame by frame (a minute of stereo at 48 kHz).
void BM_QuantiseWav24Dithered(benchmark::State& state) {
  using file::EncodeOptions, file::encode_audio;
  constexpr uint64_t kFrames = 60 * 48000;
  AudioData audio;
  audio.sample_rate = 48000;
  audio.channels.assign(2, std::vector<float>(kFrames));
  for (uint64_t i = 0; i < kFrames; ++i) {
    audio.channels[0][i] = 0.5f * std::sin(0.0131f * static_cast<float>(i % 48000));
    audio.channels[1][i] = 0.4f * std::sin(0.0173f * static_cast<float>(i % 48000));
  }
  EncodeOptions options;
  options.dither = true;
  for (auto _ : state) {
    auto encoded = encode_audio(audio, options);
    benchmark::DoNotOptimize(encoded);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames));
}
BENCHMARK(BM_QuantiseWav24Dithered)->Unit(benchmark::kMillisecond);

// The quantiser alone at each instruction set (0 the scalar loop, 1 AVX2,
// 2 AVX-512): a second of one channel to dithered 24-bit integers.
void BM_QuantiseRunAtLevel(benchmark::State& state) {
  const auto level = static_cast<tonvel_dsp::core::SimdLevel>(state.range(0));
  if (!tonvel_dsp::core::simd_level_supported(level)) {
    state.SkipWithError("instruction set not supported here");
    return;
  }
  std::vector<float> in(48000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * std::sin(0.0131f * static_cast<float>(i));
  std::vector<int32_t> out(in.size());
  file::QuantiseRun run;
  run.scale = 8388608.0;
  run.dither = true;
  for (auto _ : state) {
    file::quantise_run(in, out.data(), run, level);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_QuantiseRunAtLevel)->ArgName("level")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_EncodeOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeFlac)->ArgName("level")->Arg(0)->Arg(2)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeFlac)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOurs)->ArgName("file")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadReference)->ArgName("file")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void print_comparison() {
  Material& m = material();
  std::error_code ec;
  const uint64_t wav_bytes = std::filesystem::file_size(m.wav, ec);
  std::printf("\n%-26s %8s %8s %10s %12s\n", "", "wall s", "cpu s", "peak MiB", "size");
  for (const auto& [name, row] : rows()) {
    std::string size = "-";
    if (!row.writes) {
      size = "(read)";
    } else if (row.bytes && name.rfind("encode", 0) == 0 && !ec && wav_bytes > 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f%% of WAV", 100.0 * static_cast<double>(*row.bytes) / wav_bytes);
      size = text;
    } else if (!row.bytes) {
      size = "missing";
    }
    std::printf("%-26s %8.2f %8.2f %10.1f %12s\n", name.c_str(), row.run.wall_seconds, row.run.cpu_seconds,
                row.run.peak_mib, size.c_str());
  }
  auto ratio = [&](const char* ours, const char* theirs) {
    const auto a = rows().find(ours);
    const auto b = rows().find(theirs);
    if (a == rows().end() || b == rows().end() || b->second.run.cpu_seconds <= 0) return;
    std::printf("cpu %s / %s: %.2f\n", ours, theirs, a->second.run.cpu_seconds / b->second.run.cpu_seconds);
  };
  std::printf("\n");
  for (const char* level : {"encode flac -0", "encode flac -2", "encode flac -5"}) ratio("encode ours", level);
  ratio("decode ours", "decode flac -d");
  ratio("read ours f32 wav", "read sox stat f32 wav");
  ratio("read ours 24-bit wav", "read sox stat 24-bit wav");
  ratio("read ours flac", "read flac -d");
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

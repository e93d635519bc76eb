// The flat interface's playback and render paths on the 8-track benchmark
// piece at 48 kHz: the cost of one 64-frame audio callback
// (tonvel_engine_process) against the 1.33 ms the block lasts, and the speed
// of a render through tonvel_compiler_render against the render module
// called directly.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/generated_sources.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_driver/project_assets.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_render/file.hpp"
#include "tonvel_render/render.hpp"

namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 64;
// Rendered range: 32 bars, a minute of music.
constexpr int kRenderBars = 32;
constexpr double kRenderSeconds = 60.0;

TonvelCompiler* compiled(const std::string& source) {
  TonvelCompiler* session = tonvel_compiler_new();
  char* result = tonvel_compiler_compile(session, "main", source.c_str(), nullptr);
  const bool ok = std::string(result).find("\"ok\":true") != std::string::npos;
  if (!ok) fmt::print(stderr, "{:.400}\n", result);
  tonvel_string_free(result);
  if (!ok) std::abort();
  return session;
}

std::filesystem::path scratch_folder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tonvel-bench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  return tmpl;
}

// One callback of 64 frames while the whole piece plays; "load" is the share
// of the block's duration the callback takes.
void BM_EngineProcess64(benchmark::State& state) {
  TonvelCompiler* session = compiled(tonvel_bench::ten_minute_composition());
  TonvelEngine* engine = tonvel_engine_new(kBlock, kRate);
  char* loaded = tonvel_engine_load(engine, session);
  tonvel_string_free(loaded);
  tonvel_engine_play(engine);
  std::vector<float> left(kBlock), right(kBlock);
  for (auto _ : state) {
    tonvel_engine_process(engine, left.data(), right.data(), kBlock);
    benchmark::DoNotOptimize(left.data());
  }
  TonvelEngineStats stats{};
  tonvel_engine_stats(engine, &stats);
  state.counters["p99_us"] = stats.p99_micros;
  state.counters["max_us"] = stats.max_micros;
  state.counters["block_us"] = kBlock / kRate * 1e6;
  tonvel_engine_free(engine);
  tonvel_compiler_free(session);
}
BENCHMARK(BM_EngineProcess64)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// A minute of the piece to a 24-bit WAV through the session's render export.
void BM_RenderThroughInterface(benchmark::State& state) {
  TonvelCompiler* session = compiled(tonvel_bench::ten_minute_composition(kRenderBars));
  const std::filesystem::path folder = scratch_folder();
  const std::string options =
      fmt::format(R"({{"path":"{}","end_sec":{},"tail":false,"overwrite":true}})", (folder / "mix.wav").string(),
                  kRenderSeconds);
  for (auto _ : state) {
    char* doc = tonvel_compiler_render(session, options.c_str(), nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(doc);
    tonvel_string_free(doc);
  }
  state.counters["realtime_x"] =
      benchmark::Counter(kRenderSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
  tonvel_compiler_free(session);
}
BENCHMARK(BM_RenderThroughInterface)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same work with the render module and the file writer called directly.
void BM_RenderDirect(benchmark::State& state) {
  tonvel_driver::Session compiler;
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root;
  tonvel_driver::ModuleSource modules("", overlays, root);
  tonvel_driver::Compiled c = tonvel_driver::compile(
      compiler, "main", tonvel_bench::ten_minute_composition(kRenderBars), modules, std::nullopt);
  if (c.program() == nullptr) std::abort();
  auto graph = tonvel_driver::build_graph(*c.program(), static_cast<std::uint32_t>(kRate));
  if (!graph) std::abort();
  const std::filesystem::path folder = scratch_folder();
  tonvel_driver::ProjectAssets assets(std::nullopt, std::make_shared<tonvel_driver::AssetCache>());
  tonvel_render::render::RenderSettings settings;
  settings.range = std::pair{0.0, kRenderSeconds};
  settings.tail_sec = 0.0;
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    auto out = tonvel_render::render::render(*c.program(), *graph, assets, settings, [](double) {}, cancel);
    if (!out) std::abort();
    auto written = tonvel_render::file::write_audio_file(folder / "mix.wav", out->mix,
                                                         {.seed = 24301, .dither = true, .overwrite = true});
    benchmark::DoNotOptimize(written);
  }
  state.counters["realtime_x"] =
      benchmark::Counter(kRenderSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RenderDirect)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

// One tick of the waterfall tool: from an engine holding 160 spectra of
// 2048 points (1025 bins), the newest 128 as 256 points on the logarithmic
// axis, then the comparison with the last data handed to the renderer (equal
// while the picture stands still, as when held or showing a whole file, so
// nothing is uploaded). MeshBuild is the vertex buffer an upload fills.

#include <benchmark/benchmark.h>

#include "common/memory_audio.hpp"
#include "tonvel_ui/core/wavelab/waterfall_mesh.hpp"
#include "tonvel_ui/core/wavelab/waterfall_tool.hpp"

namespace {

using namespace tonvel_ui::core;

const SpectrogramEngine& full_engine() {
  static const SpectrogramEngine engine = [] {
    SpectrogramEngine e(kWaterfallLiveCapacity);
    const tonvel_bench::MemoryAudio audio(tonvel_bench::music_like_stereo(48000 * 4, 48000), 48000);
    e.analyse(audio, 2048, 1024, tonvel_bridge::FFTWindow::Hann);
    return e;
  }();
  return engine;
}

WaterfallData tick_data() {
  const SpectrogramEngine& engine = full_engine();
  return waterfall_data(WaterfallBuilder::levels(engine, 128, kWaterfallPoints, 40, 24000, true, -90), 40, "viridis", 0,
                        1);
}

void BM_WaterfallLevelsAndEquality(benchmark::State& state) {
  const WaterfallData last = tick_data();
  for (auto _ : state) {
    const WaterfallData data = tick_data();
    const bool upload = !(data == last);
    benchmark::DoNotOptimize(upload);
  }
  state.counters["rows"] = static_cast<double>(last.levels.size());
}
BENCHMARK(BM_WaterfallLevelsAndEquality)->Unit(benchmark::kMicrosecond);

void BM_WaterfallMeshBuild(benchmark::State& state) {
  const WaterfallData data = tick_data();
  for (auto _ : state) {
    const WaterfallMesh mesh = waterfall_mesh(data);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(waterfall_mesh(data).vertices.size());
}
BENCHMARK(BM_WaterfallMeshBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

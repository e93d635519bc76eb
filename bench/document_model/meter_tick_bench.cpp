// One tick of the playback ticker while 64 mixer strips meter: the engine's
// readings are read, every strip's level falls or rises and holds, and the
// views are told. It runs 30 times a second on the main thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>

#include "instant_compiler.hpp"
#include "playing_model.hpp"
#include "silent_audio.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"

namespace {

using namespace tonvel_ui::models;
using tonvel_bench::SilentAudio;

constexpr std::uint32_t kStrips = 64;

void BM_MeterTick(benchmark::State& state) {
  int argc = 1;
  char name[] = "meter_tick_bench";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  // The compile's preview makes its caches folder: a private one here.
  tonvel_testing::TempDir caches("meter-tick-bench");
  ::setenv("XDG_CACHE_HOME", caches.path().c_str(), 1);
  TonvelDocument document;
  SilentAudio audio;
  ManualScheduler clock;
  ManualExecutor executor;
  DocumentModel model(document, {audio, clock, executor, std::make_unique<tonvel_bench::InstantCompiler>()});
  Transport& transport = model.transport();

  if (!tonvel_bench::start_playing(transport)) {
    state.SkipWithError("the model did not start playing");
    return;
  }
  const auto [loud, quiet] = tonvel_bench::loud_and_quiet(kStrips);
  bool even = false;
  for (auto _ : state) {
    audio.silent_engine.readings = (even = !even) ? loud : quiet;
    clock.advance(Transport::kTickInterval);
    benchmark::DoNotOptimize(transport.meters().size());
  }
  state.counters["strips"] = kStrips;
}

BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond);

}  // namespace

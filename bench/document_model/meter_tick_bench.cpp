// One tick of the playback ticker while 64 mixer strips meter: the engine's
// readings are read, every strip's level falls or rises and holds, and the
// views are told. It runs 30 times a second on the main thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>

#include "instant_compiler.hpp"
#include "silent_audio.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/manual_executor.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/transport.hpp"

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

  // The compile and the load answer on the next turns of the event loop.
  bool started = false;
  transport.play([&] { started = true; });
  for (int i = 0; i < 100 && !started; ++i) QCoreApplication::processEvents();
  if (!started || !transport.is_playing()) {
    state.SkipWithError("the model did not start playing");
    return;
  }

  std::vector<MeterReading> loud;
  std::vector<MeterReading> quiet;
  loud.push_back({StripID::master(), 0.9f, 0.8f, 0.5f, 0.4f});
  quiet.push_back({StripID::master(), 0.1f, 0.1f, 0.05f, 0.05f});
  for (std::uint32_t id = 1; id < kStrips; ++id) {
    const float level = static_cast<float>(id) / kStrips;
    loud.push_back({StripID{StripKind::track, id}, level, level, level / 2, level / 2});
    quiet.push_back({StripID{StripKind::track, id}, level / 8, level / 8, level / 16, level / 16});
  }
  bool even = false;
  for (auto _ : state) {
    // Loud and quiet in turn, so that levels both rise and fall.
    audio.silent_engine.readings = (even = !even) ? loud : quiet;
    clock.advance(Transport::kTickInterval);
    benchmark::DoNotOptimize(transport.meters().size());
  }
  state.counters["strips"] = kStrips;
}

BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond);

}  // namespace

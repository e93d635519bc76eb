// One meter tick of a mixer of 64 strips (63 tracks and the master) while
// playing: the ticker reads the engine's meters, the mixer hands each strip
// its level, and the event loop repaints what changed. Only the level
// meters and the peak-hold lines may repaint; the counters report how many
// widgets of each sort painted per tick. The budget is well under 2 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <cstdlib>

#include "document_model/instant_compiler.hpp"
#include "document_model/playing_model.hpp"
#include "document_model/silent_audio.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/manual_executor.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/mixer_view.hpp"

namespace {

using namespace tonvel_ui::models;
using tonvel_bench::SilentAudio;

constexpr std::uint32_t kTracks = 63;

// Counts the paints of level meters, of labels (the peak holds) and of
// everything else.
class PaintCounter final : public QObject {
 public:
  std::int64_t meters = 0;
  std::int64_t labels = 0;
  std::int64_t others = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (qobject_cast<tonvel_design::widgets::LevelMeter*>(watched) != nullptr)
        ++meters;
      else if (qobject_cast<QLabel*>(watched) != nullptr)
        ++labels;
      else
        ++others;
    }
    return false;
  }
};

void BM_MixerMeterTick(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "mixer_tick_bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  tonvel_testing::TempDir caches("mixer-tick-bench");
  ::setenv("XDG_CACHE_HOME", caches.path().c_str(), 1);
  auto compiler = std::make_unique<tonvel_bench::InstantCompiler>();
  for (std::uint32_t id = 1; id <= kTracks; ++id) {
    tonvel_bridge::TimelineTrack track;
    track.id = id;
    track.name = "track " + std::to_string(id);
    track.kind = "instrument";
    compiler->timeline.tracks.push_back(std::move(track));
  }
  TonvelDocument document;
  SilentAudio audio;
  ManualScheduler clock;
  ManualExecutor executor;
  DocumentModel model(document, {audio, clock, executor, std::move(compiler)});
  Transport& transport = model.transport();
  if (!tonvel_bench::start_playing(transport)) {
    state.SkipWithError("the model did not start playing");
    return;
  }

  tonvel_ui::views::MixerView mixer(model);
  // Wide enough to show every strip.
  mixer.resize(6400, 430);
  mixer.show();
  QCoreApplication::processEvents();
  if (mixer.strips().size() != kTracks + 1) {
    state.SkipWithError("the mixer does not show 64 strips");
    return;
  }
  PaintCounter counter;
  for (QWidget* w : mixer.findChildren<QWidget*>()) w->installEventFilter(&counter);

  const auto [loud, quiet] = tonvel_bench::loud_and_quiet(kTracks + 1);
  bool even = false;
  for (auto _ : state) {
    audio.silent_engine.readings = (even = !even) ? loud : quiet;
    clock.advance(Transport::kTickInterval);
    // The repaint the tick asked for.
    QCoreApplication::processEvents();
  }
  const auto ticks = static_cast<double>(state.iterations());
  state.counters["strips"] = static_cast<double>(mixer.strips().size());
  state.counters["meter_paints"] = static_cast<double>(counter.meters) / ticks;
  state.counters["label_paints"] = static_cast<double>(counter.labels) / ticks;
  state.counters["other_paints"] = static_cast<double>(counter.others) / ticks;
}

BENCHMARK(BM_MixerMeterTick)->Unit(benchmark::kMicrosecond);

}  // namespace

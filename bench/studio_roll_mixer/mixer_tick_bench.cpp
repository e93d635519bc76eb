// One meter tick of a mixer of 64 strips (63 tracks and the master) while
// playing: the ticker reads the engine's meters, the mixer hands each strip
// its level, and the event loop repaints what changed. Only the level
// meters and the peak-hold lines may repaint (a meter paints its strip's
// panel itself, so "beneath" stays at 0); the counters report how many widgets of
// each sort painted per tick: "controls" (faders, pan controls, chips,
// names, effects…) must stay at 0. The budget is well under 2 ms.
//
// Arg 0 times the tick without painting (the model's ticker and the mixer
// handing out the levels); arg 1 adds the repaint. Beside them, the design
// system's meter drawing alone, 64 times: the floor under the repaint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "document_model/instant_compiler.hpp"
#include "document_model/playing_model.hpp"
#include "document_model/silent_audio.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/views/studio/loudness_panel.hpp"
#include "tonvel_ui/views/studio/mixer_view.hpp"

namespace {

using namespace tonvel_ui::models;
using tonvel_bench::SilentAudio;

constexpr std::uint32_t kTracks = 63;

// Counts the paints of level meters, of labels (the peak holds), of the
// containers that hold a meter, of the statistics (every tenth tick), and
// of everything else.
class PaintCounter final : public QObject {
 public:
  std::int64_t meters = 0;
  std::int64_t labels = 0;
  std::int64_t beneath = 0;
  std::int64_t statistics = 0;
  std::int64_t controls = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (qobject_cast<tonvel_design::widgets::LevelMeter*>(widget) != nullptr)
      ++meters;
    else if (qobject_cast<QLabel*>(widget) != nullptr)
      ++labels;
    else if (widget->findChild<tonvel_design::widgets::LevelMeter*>() != nullptr)
      ++beneath;
    else if (qobject_cast<tonvel_design::widgets::Readout*>(widget) != nullptr ||
             qobject_cast<tonvel_ui::views::LoudnessPanel*>(widget) != nullptr)
      ++statistics;
    else
      ++controls;
    return false;
  }
};

void BM_MixerMeterTick(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "mixer_tick_bench";
  static char* argv[] = {name, nullptr};
  // One application for every run of the benchmark: Qt's GUI cannot be
  // started twice in a process.
  static auto* app = new QApplication(argc, argv);
  (void)app;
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
    if (state.range(0) != 0) QCoreApplication::processEvents();
  }
  const auto ticks = static_cast<double>(state.iterations());
  state.counters["strips"] = static_cast<double>(mixer.strips().size());
  state.counters["meters"] = static_cast<double>(counter.meters) / ticks;
  state.counters["labels"] = static_cast<double>(counter.labels) / ticks;
  state.counters["beneath"] = static_cast<double>(counter.beneath) / ticks;
  state.counters["statistics"] = static_cast<double>(counter.statistics) / ticks;
  state.counters["controls"] = static_cast<double>(counter.controls) / ticks;
}

BENCHMARK(BM_MixerMeterTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MeterDrawing(benchmark::State& state) {
  namespace td = tonvel_design::core;
  QImage image(14, 200, QImage::Format_ARGB32_Premultiplied);
  double t = 0;
  for (auto _ : state) {
    for (int strip = 0; strip <= static_cast<int>(kTracks); ++strip) {
      t += 0.01;
      const td::LevelMeterValues levels{0.5 + 0.1 * std::sin(t), 0.4, 0.2, 0.2, 0.9, 0.8, true};
      QPainter p(&image);
      tonvel_design::widgets::replay(p, td::level_meter_display(levels, 14, 200, td::Appearance::light));
    }
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_MeterDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace

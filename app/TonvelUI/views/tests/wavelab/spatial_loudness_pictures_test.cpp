// Renders the spatial lab and the loudness history with fixed data in both
// appearances, for a person to look at: pictures/wave-lab-spatial-light.png
// and -dark.png (nine tracks spread over the stereo field, one beyond it,
// two with stored colours), pictures/wave-lab-loudness-light.png and
// -dark.png (a minute of a piece that swells and falls, with two seconds
// too quiet to measure). Geometry is checked through the display lists in
// the core's tests.

#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "wave_lab_meters_picture.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/wavelab/loudness_history_view.hpp"
#include "tonvel_ui/views/wavelab/spatial_lab_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::TestWindow;
namespace td = tonvel_design::core;

namespace {

// The view `make` builds, alone in a 1100 × 560 window of each appearance,
// saved as `stem`-light.png and `stem`-dark.png.
bool save_spatial_loudness_pictures(const QString& stem, const std::function<QWidget*()>& make) {
  for (const auto& [ap, suffix] : {std::pair{td::Appearance::light, "-light.png"},
                                   std::pair{td::Appearance::dark, "-dark.png"}}) {
    auto [root, column] = tonvel_ui::testing::picture_window<QVBoxLayout>(ap, 0);
    column->addWidget(make());
    root->resize(1100, 560);
    root->show();
    if (!QTest::qWaitForWindowExposed(root.get())) return false;
    if (!tonvel_ui::testing::save_picture(*root, stem + QString::fromLatin1(suffix))) return false;
  }
  return views::testing::save_wave_lab_meters_pictures();
}

}  // namespace

class SpatialLoudnessPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void rendersTheSpatialLabInBothAppearances() {
    TestWindow w;
    tonvel_bridge::Timeline timeline;
    const std::pair<const char*, double> placed[] = {{"kick", 0},      {"bass", -0.05}, {"piano", -0.45},
                                                     {"strings", 0.6}, {"lead", 0.25},  {"pad L", -1},
                                                     {"pad R", 1},     {"hats", 0.8},   {"shaker", 1.3}};
    for (std::size_t i = 0; i < std::size(placed); ++i) {
      tonvel_bridge::TimelineTrack track;
      track.id = static_cast<std::int64_t>(i);
      track.name = placed[i].first;
      track.pan = placed[i].second;
      timeline.tracks.push_back(track);
    }
    QVERIFY(compile_with(w, compiled(timeline)));
    w.model.studio_edits().set_track_color("kick", 10);
    w.model.studio_edits().set_track_color("pad R", 5);
    QVERIFY(save_spatial_loudness_pictures(QStringLiteral("wave-lab-spatial"), [&] {
      return new SpatialLabView(w.model.compile_cycle(), w.model.project(), w.model.studio_edits());
    }));
  }

  void rendersTheLoudnessHistoryInBothAppearances() {
    TestWindow w;
    QVERIFY(compile_with(w, compiled(), true));
    auto& stats = w.audio.engine_record.statistics_record;
    models::LabSignal signal(w.model);
    QVERIFY(save_spatial_loudness_pictures(QStringLiteral("wave-lab-loudness"), [&] {
      auto* view = new LoudnessHistoryView(signal, w.audio, w.clock);
      for (int i = 0; i < 640; ++i) {
        const double t = i / 10.0;
        const bool quiet = i >= 300 && i < 320;
        stats.lufs_momentary = quiet ? -200 : -19 + 6 * std::sin(t * 0.35) + 2.5 * std::sin(t * 4.1);
        stats.lufs_short_term = quiet ? -200 : -20 + 4 * std::sin(t * 0.3);
        stats.lufs_integrated = -21.4;
        stats.true_peak_db = -0.83;
        w.clock.advance(core::kLoudnessPollSeconds);
      }
      return view;
    }));
  }
};

TONVEL_QT_TEST(SpatialLoudnessPicturesTest)
#include "spatial_loudness_pictures_test.moc"

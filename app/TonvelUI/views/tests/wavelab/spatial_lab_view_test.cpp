// The spatial lab's view over a window's model on fakes: the empty state
// before a compile and without tracks, a read-out per track, the canvas's
// accessible name and value, and the track colours followed.

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/spatial_lab_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::TestWindow;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

class SpatialLabViewTest : public QObject {
  Q_OBJECT

 private slots:
  void tracksAreListedWithTheirGainsAndFollowEachCompile() {
    TestWindow w;
    models::LabSignal signal(w.model);
    SpatialLabView view(signal);
    view.resize(900, 500);

    // Before the first compile.
    QVERIFY(!view.showing_tracks());
    QCOMPARE(view.empty_state()->title(), QStringLiteral("No tracks"));
    QCOMPARE(view.empty_state()->message(),
             QStringLiteral("Compile the composition to see where its tracks sit in the stereo field."));

    tonvel_bridge::Timeline timeline = models::testing::two_tracks();
    timeline.tracks[1].pan = -1;
    QVERIFY(compile_with(w, compiled(timeline)));
    QVERIFY(view.showing_tracks());
    QCOMPARE(view.readouts().size(), std::size_t{2});
    QCOMPARE(view.readouts()[0]->value(), QString::fromUtf8("C \u00B7 L -3.01 dB \u00B7 R -3.01 dB"));
    QCOMPARE(view.readouts()[1]->value(), QString::fromUtf8("L100 \u00B7 L 0.00 dB \u00B7 R -120.00 dB"));
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(view.canvas());
    QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("Pan law and track positions"));
    QCOMPARE(canvas->text(QAccessible::Value), QStringLiteral("piano C, lead L100"));

    // A track without a stored colour takes its id; a stored one wins.
    QCOMPARE(view.tracks()[1].color_index, 1);
    w.model.studio_edits().set_track_color("lead", 7);
    QCOMPARE(view.tracks()[1].color_index, 7);

    // A composition without tracks.
    timeline.tracks.clear();
    QVERIFY(compile_with(w, compiled(timeline)));
    QVERIFY(!view.showing_tracks());
    QVERIFY(view.readouts().empty());
  }

  // Nine tracks spread over the field, one beyond it, two with stored
  // colours: pictures/wave-lab-spatial-light.png and -dark.png.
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
    models::LabSignal signal(w.model);
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "wave-lab-spatial-light.png"},
                                   std::pair{td::Appearance::dark, "wave-lab-spatial-dark.png"}}) {
      auto root = std::make_unique<QWidget>();
      root->setAutoFillBackground(true);
      root->setPalette(tw::palette_for(ap));
      auto* column = new QVBoxLayout(root.get());
      column->setContentsMargins(0, 0, 0, 0);
      column->addWidget(new SpatialLabView(signal));
      root->resize(1100, 560);
      root->show();
      QVERIFY(QTest::qWaitForWindowExposed(root.get()));
      QVERIFY(tonvel_ui::testing::save_picture(*root, QString::fromLatin1(name)));
    }
  }
};

TONVEL_QT_TEST(SpatialLabViewTest)
#include "spatial_lab_view_test.moc"

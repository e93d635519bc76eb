// The spatial lab's view over a window's model on fakes: the empty state
// before a compile and without tracks, a read-out per track, the canvas's
// accessible name and value, and the track colours followed.

#include <QAccessible>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/spatial_lab_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::TestWindow;

class SpatialLabViewTest : public QObject {
  Q_OBJECT

 private slots:
  void tracksAreListedWithTheirGainsAndFollowEachCompile() {
    TestWindow w;
    SpatialLabView view(w.model.compile_cycle(), w.model.project(), w.model.studio_edits());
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
};

TONVEL_QT_TEST(SpatialLabViewTest)
#include "spatial_lab_view_test.moc"

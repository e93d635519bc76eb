// The piano roll as a composer uses it, over a real document model (the
// real compiler, fake audio, a manual clock): what it shows, selecting by
// clicks with and without Shift, a drag's preview, what a recompile or
// another track does to the selection. Pictures in both appearances are
// written to the build folder.

#include <QApplication>
#include <QDir>
#include <QStackedLayout>
#include <QTest>
#include <memory>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/core/studio/piano_roll_layout.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/studio_edits.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/views/piano_roll_view.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/studio_axis.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::models::testing;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// The compiled starter ("piano" and "lead") and a piano roll over it at
// 100 points per second from time 0.
struct RollWindow {
  BridgeWindow window;
  models::UndoManager undo;
  StudioAxis axis;
  std::unique_ptr<PianoRollView> roll;
  bool compiled = false;

  explicit RollWindow(bool compile = true) {
    window.model.set_undo_manager(&undo);
    if (compile) compiled = compile_and_wait(window.model);
    axis.set({100, 0});
    roll = std::make_unique<PianoRollView>(window.model, axis, core::SnapMode::quarter);
  }
  bool show(int width = 1000, int height = 460) {
    roll->resize(width, height);
    roll->show();
    return QTest::qWaitForWindowExposed(roll.get());
  }
  models::DocumentModel& model() { return window.model; }
  PlotCanvas* grid() { return static_cast<PlotCanvas*>(roll->grid()); }
  // The middle of the `i`th note of the shown track, in the grid.
  QPoint centre(std::size_t i) const {
    const auto& note = roll->track()->notes.at(i);
    const td::RectF r =
        core::note_rect(note, {axis.value(), roll->range().high, roll->row_height()}, {}, std::nullopt);
    return QPointF(r.x + r.w / 2, r.y + r.h / 2).toPoint();
  }
  // A point right of every note, on the lowest row.
  QPoint empty_spot() const {
    return QPoint(static_cast<int>(axis.value().x(roll->track()->notes.back().end_sec + 1)),
                  static_cast<int>(roll->row_height() * (roll->range().rows() - 1) + 1));
  }
};

QString value_of(QWidget* w) { return dynamic_cast<tw::AccessibleValue*>(w)->accessible_value(); }

}  // namespace

class PianoRollViewTest : public QObject {
  Q_OBJECT

 private slots:
  void nothingCompiledShowsTheEmptyState() {
    RollWindow w(false);
    QVERIFY(w.show());
    QVERIFY(w.roll->track() == nullptr);
    QVERIFY(!w.grid()->isVisible());
    // A click anywhere does nothing.
    QTest::mouseClick(w.roll.get(), Qt::LeftButton, {}, QPoint(300, 200));
    QVERIFY(w.roll->selection().empty());
    QVERIFY(compile_and_wait(w.model()));
    QVERIFY(w.grid()->isVisible());
  }

  void showsTheSelectedTrackInItsRange() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    const auto& tracks = w.model().compile_cycle().timeline()->tracks;
    QCOMPARE(w.roll->track()->id, tracks.front().id);
    w.model().studio_edits().set_selected_track(tracks.back().id);
    QCOMPARE(w.roll->track()->id, tracks.back().id);
    const auto& t = *w.roll->track();
    QCOMPARE(w.roll->range(), core::pitch_range(t.lowest_pitch, t.highest_pitch));
    QCOMPARE(w.grid()->objectName(), QStringLiteral("piano-roll"));
    QCOMPARE(w.grid()->accessibleName(), QString::fromStdString("Piano roll of " + t.name));
    QCOMPARE(value_of(w.grid()), QStringLiteral("%1 notes, 0 selected").arg(t.notes.size()));
  }

  void clicksSelectWithAndWithoutShift() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    const auto& notes = w.roll->track()->notes;
    QVERIFY(notes.size() >= 3);
    QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.centre(0));
    QCOMPARE(w.roll->selection(), core::NoteSelection{notes[0].index});
    QVERIFY(w.grid()->hasFocus());
    QTest::mouseClick(w.grid(), Qt::LeftButton, Qt::ShiftModifier, w.centre(2));
    QCOMPARE(w.roll->selection(), (core::NoteSelection{notes[0].index, notes[2].index}));
    QCOMPARE(value_of(w.grid()), QStringLiteral("%1 notes, 2 selected").arg(notes.size()));
    // Shift-click on a selected note takes it out.
    QTest::mouseClick(w.grid(), Qt::LeftButton, Qt::ShiftModifier, w.centre(0));
    QCOMPARE(w.roll->selection(), core::NoteSelection{notes[2].index});
    // Shift on empty space keeps the selection; a plain click empties it.
    QTest::mouseClick(w.grid(), Qt::LeftButton, Qt::ShiftModifier, w.empty_spot());
    QCOMPARE(w.roll->selection().size(), 1u);
    QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.empty_spot());
    QVERIFY(w.roll->selection().empty());
  }

  void theSelectionSurvivesRecompilesButNotAnotherTrack() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.centre(1));
    QCOMPARE(w.roll->selection().size(), 1u);
    QVERIFY(compile_and_wait(w.model()));
    QCOMPARE(w.roll->selection().size(), 1u);
    w.model().studio_edits().set_selected_track(w.model().compile_cycle().timeline()->tracks.back().id);
    QVERIFY(w.roll->selection().empty());
  }

  void aDragPreviewsUnsnappedAndEndsOnRelease() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    const QPoint from = w.centre(0);
    QTest::mousePress(w.grid(), Qt::LeftButton, {}, from);
    QVERIFY(w.roll->drag());
    QCOMPARE(w.roll->drag()->kind, core::DragKind::move);
    const int up_two_rows = static_cast<int>(std::lround(2 * w.roll->row_height()));
    QTest::mouseMove(w.grid(), from + QPoint(37, -up_two_rows));
    QVERIFY(w.roll->drag());
    QCOMPARE(w.roll->drag()->delta_seconds, 0.37);
    QCOMPARE(w.roll->drag()->delta_pitch, 2);
    QTest::mouseRelease(w.grid(), Qt::LeftButton, {}, from + QPoint(37, -up_two_rows));
    QVERIFY(!w.roll->drag());
  }

  void picturesInBothAppearances() {
    QDir().mkpath(TONVEL_PICTURES);
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "piano-roll-light.png"},
                                   std::pair{td::Appearance::dark, "piano-roll-dark.png"}}) {
      RollWindow w;
      QVERIFY(w.compiled);
      w.roll->setPalette(tw::palette_for(ap));
      QVERIFY(w.show(1100, 420));
      QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.centre(1));
      const QImage image = w.roll->grab().toImage();
      QVERIFY(!image.isNull());
      QVERIFY(image.save(QStringLiteral(TONVEL_PICTURES) + "/" + name));
    }
  }
};

TONVEL_QT_TEST(PianoRollViewTest)
#include "piano_roll_view_test.moc"

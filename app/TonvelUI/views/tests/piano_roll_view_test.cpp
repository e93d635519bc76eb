// The piano roll as a composer uses it, over a real document model (the
// real compiler, fake audio, a manual clock): what it shows, selecting by
// clicks with and without Shift, a drag's preview, what a recompile or
// another track does to the selection. Pictures in both appearances are
// written to the build folder.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTest>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/core/studio/musical_grid.hpp"
#include "tonvel_ui/core/studio/piano_roll_layout.hpp"
#include "tonvel_ui/core/studio/piano_roll_picture.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/studio/piano_roll_view.hpp"
#include "tonvel_ui/views/studio/studio_axis.hpp"
#include "tonvel_ui/views/studio/time_canvas.hpp"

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

// Lets the model's compile after an edit run, and waits for it.
bool recompiled(RollWindow& w) {
  const auto before = w.model().compile_cycle().compiled_revision();
  w.window.clock.advance(0.01);
  return wait_until([&] { return w.model().compile_cycle().compiled_revision() > before; });
}

const tonvel_bridge::TimelineNote* note_of(RollWindow& w, std::int64_t index) {
  for (const auto& n : w.roll->track()->notes)
    if (n.index == index) return &n;
  return nullptr;
}

std::int64_t edits_of(RollWindow& w) { return w.model().studio_edits().note_override_count(w.roll->track()->name); }

QString value_of(QWidget* w) { return dynamic_cast<tw::AccessibleValue*>(w)->accessible_value(); }

// A list replayed over an opaque ground at a device pixel ratio.
QImage replayed(const td::DisplayList& list, double ratio) {
  QImage image(QSize(120, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(QColor(240, 240, 240));
  QPainter p(&image);
  tw::replay(p, list);
  return image;
}

// How far two pictures differ: the largest difference of a channel in any
// pixel, and the sum of all differences over the sum of `a`'s ink.
std::pair<int, double> difference(const QImage& a, const QImage& b) {
  int most = 0;
  double diff = 0;
  double ink = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = a.pixel(x, y);
      const QRgb pb = b.pixel(x, y);
      for (const int shift : {16, 8, 0}) {
        const int ca = static_cast<int>((pa >> shift) & 0xff);
        const int cb = static_cast<int>((pb >> shift) & 0xff);
        most = std::max(most, std::abs(ca - cb));
        diff += std::abs(ca - cb);
        ink += std::abs(ca - 240);
      }
    }
  return {most, ink > 0 ? diff / ink : 0};
}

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

  // A click lists the grid once, for the selection it changes: the press
  // that might start a drag and the release make no pictures of their own.
  // A click that changes nothing lists nothing.
  void aClickListsTheGridOnce() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    auto* canvas = static_cast<TimeCanvas*>(w.roll->grid());
    canvas->grab();
    const int before = canvas->renders();
    QTest::mousePress(w.grid(), Qt::LeftButton, {}, w.centre(1));
    const QImage pressed = canvas->grab().toImage();
    QCOMPARE(canvas->renders(), before + 1);
    QTest::mouseRelease(w.grid(), Qt::LeftButton, {}, w.centre(1));
    QVERIFY(canvas->grab().toImage() == pressed);
    QCOMPARE(canvas->renders(), before + 1);
    QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.centre(1));
    canvas->grab();
    QCOMPARE(canvas->renders(), before + 1);
    QCOMPARE(w.roll->selection(), core::NoteSelection{w.roll->track()->notes.at(1).index});
    QVERIFY(!w.undo.can_undo());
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

  // Moving the pointer lists nothing: the kept picture of the grabbed note
  // slides, whole, to where the drag takes it, and the grid is listed
  // again once the drag ends.
  void aMoveDragSlidesItsKeptPicture() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    auto* canvas = static_cast<TimeCanvas*>(w.roll->grid());
    const QPoint from = w.centre(0);
    // Past the note's own length, in whole points.
    const td::RectF r = core::note_rect(w.roll->track()->notes.at(0),
                                        {w.axis.value(), w.roll->range().high, w.roll->row_height()}, {}, std::nullopt);
    const QPoint shift(static_cast<int>(r.w) + 20, 0);
    const QImage before = canvas->grab().toImage();
    QTest::mousePress(w.grid(), Qt::LeftButton, {}, from);
    const QImage pressed = canvas->grab().toImage();
    const int renders = canvas->renders();
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(w.grid(), from + shift * step / 4);
    const QImage moved = canvas->grab().toImage();
    QCOMPARE(canvas->renders(), renders);
    // The note's middle went with it (over a slightly different ground:
    // the note is translucent).
    const auto near = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
             std::abs(qBlue(a) - qBlue(b)) <= 6;
    };
    QVERIFY(near(moved.pixel(from + shift), pressed.pixel(from)));
    QVERIFY(!near(moved.pixel(from), pressed.pixel(from)));
    QTest::mouseRelease(w.grid(), Qt::LeftButton, {}, from);
    QCOMPARE(canvas->grab().toImage().pixel(from), pressed.pixel(from));
    QVERIFY(canvas->renders() > renders);
    QVERIFY(before.size() == moved.size());
  }

  void dragsMoveTheSelectionAsOneStep() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    const auto notes = w.roll->track()->notes;
    QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.centre(0));
    QTest::mouseClick(w.grid(), Qt::LeftButton, Qt::ShiftModifier, w.centre(2));
    // A drag of 1 point is a click: nothing is edited.
    const QPoint from = w.centre(0);
    QTest::mousePress(w.grid(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w.grid(), from + QPoint(1, 0));
    QTest::mouseRelease(w.grid(), Qt::LeftButton, {}, from + QPoint(1, 0));
    QVERIFY(!w.undo.can_undo());
    // Half a second to the right (snapped to the nearest quarter beat) and
    // one row up.
    const QPoint to = from + QPoint(51, -static_cast<int>(std::lround(w.roll->row_height())));
    QTest::mousePress(w.grid(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w.grid(), to);
    QTest::mouseRelease(w.grid(), Qt::LeftButton, {}, to);
    QCOMPARE(w.undo.undo_action_name(), QStringLiteral("Move Notes"));
    const core::MusicalGrid grid(w.model().compile_cycle().timeline()->bars);
    const double shift = grid.nearest_line(notes[0].start_sec + 0.51, core::SnapMode::quarter)->seconds - notes[0].start_sec;
    QVERIFY(shift > 0.4);
    QVERIFY(recompiled(w));
    for (const std::size_t i : {0u, 2u}) {
      const auto* n = note_of(w, notes[i].index);
      QVERIFY(n);
      QVERIFY(std::fabs(n->start_sec - (notes[i].start_sec + shift)) < 1e-9);
      QCOMPARE(n->pitch, notes[i].pitch + 1);
    }
    QCOMPARE(note_of(w, notes[1].index)->start_sec, notes[1].start_sec);
    QCOMPARE(w.roll->selection().size(), 2u);
    // One step: one undo brings every note back.
    w.undo.undo();
    QVERIFY(recompiled(w));
    QCOMPARE(note_of(w, notes[0].index)->start_sec, notes[0].start_sec);
    QCOMPARE(note_of(w, notes[2].index)->pitch, notes[2].pitch);
  }

  void keysTransposeAndDelete() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    const auto note = w.roll->track()->notes.at(1);
    QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.centre(1));
    QTest::keyClick(w.grid(), Qt::Key_Up);
    QCOMPARE(w.undo.undo_action_name(), QStringLiteral("Transpose Notes"));
    // Auto-repeated Shift-Down: an octave each, the selection stays.
    for (const bool repeat : {false, true, true}) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier, QString(), repeat);
      QApplication::sendEvent(w.grid(), &press);
    }
    QVERIFY(recompiled(w));
    QCOMPARE(note_of(w, note.index)->pitch, note.pitch + 1 - 36);
    // Ctrl-Up belongs to the menus.
    QTest::keyClick(w.grid(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(w.undo.undo_action_name(), QStringLiteral("Transpose Notes"));
    QTest::keyClick(w.grid(), Qt::Key_Backspace);
    QCOMPARE(w.undo.undo_action_name(), QStringLiteral("Delete Notes"));
    QVERIFY(w.roll->selection().empty());
    QVERIFY(recompiled(w));
    QVERIFY(!note_of(w, note.index));
    // "Discard Edits" brings the code's notes back and vanishes at once.
    auto* discard = w.roll->findChild<QAbstractButton*>(QStringLiteral("piano-roll-discard"));
    QVERIFY(discard && discard->isVisible());
    discard->click();
    QCOMPARE(edits_of(w), 0);
    QVERIFY(!discard->isVisible());
    QVERIFY(recompiled(w));
    QCOMPARE(note_of(w, note.index)->pitch, note.pitch);
  }

  void doubleClicksAddAndVelocityDragsSet() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    const std::size_t count = w.roll->track()->notes.size();
    // A double click on a note adds nothing.
    QTest::mouseDClick(w.grid(), Qt::LeftButton, {}, w.centre(0));
    QVERIFY(!w.undo.can_undo());
    QTest::mouseDClick(w.grid(), Qt::LeftButton, {}, w.empty_spot());
    QCOMPARE(w.undo.undo_action_name(), QStringLiteral("Add Note"));
    QVERIFY(recompiled(w));
    QCOMPARE(w.roll->track()->notes.size(), count + 1);
    QVERIFY(w.roll->track()->notes.back().added);

    auto* lane = w.roll->findChild<QWidget*>(QStringLiteral("piano-roll-velocities"));
    QVERIFY(lane);
    const auto first = w.roll->track()->notes.front();
    const int x = static_cast<int>(std::lround(w.axis.value().x(first.start_sec))) + 2;
    QTest::mousePress(lane, Qt::LeftButton, {}, QPoint(x, 30));
    // The grid, which shows no velocity drag, is not listed again for one.
    auto* grid = static_cast<TimeCanvas*>(w.roll->grid());
    grid->grab();
    const int renders = grid->renders();
    QTest::mouseMove(lane, QPoint(x, 14));
    grid->grab();
    QCOMPARE(grid->renders(), renders);
    QCOMPARE(w.roll->drag()->velocity, 0.75);
    QTest::mouseRelease(lane, Qt::LeftButton, {}, QPoint(x, 14));
    QCOMPARE(w.undo.undo_action_name(), QStringLiteral("Change Velocity"));
    QCOMPARE(w.roll->selection(), core::NoteSelection{first.index});
    QVERIFY(recompiled(w));
    QCOMPARE(note_of(w, first.index)->velocity, 0.75);
  }

  void aRecompileMidDragEditsNothingMissing() {
    RollWindow w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    const QPoint from = w.centre(0);
    QTest::mousePress(w.grid(), Qt::LeftButton, {}, from);
    // Another track is chosen mid-drag: the drag ends without an edit.
    w.model().studio_edits().set_selected_track(w.model().compile_cycle().timeline()->tracks.back().id);
    QVERIFY(compile_and_wait(w.model()));
    QTest::mouseMove(w.grid(), from + QPoint(40, 0));
    QTest::mouseRelease(w.grid(), Qt::LeftButton, {}, from + QPoint(40, 0));
    QVERIFY(!w.undo.can_undo());
  }

  // Zoomed out, notes a few points wide are drawn as plain rectangles; they
  // must look like the rounded, outlined notes they stand for.
  void narrowNotesLookLikeRoundedOnes() {
    std::vector<tonvel_bridge::TimelineNote> notes;
    const double widths[] = {0.12, 0.3, 0.5, 0.9, 1.4, 2.0, 2.9};
    for (int i = 0; i < 14; ++i) {
      tonvel_bridge::TimelineNote n;
      n.index = i;
      n.start_sec = 4 + i * 8;
      n.end_sec = n.start_sec + widths[i % 7];
      n.pitch = 60 + (i % 3) * 2;
      n.velocity = 0.3 + 0.05 * i;
      n.added = i % 5 == 0;
      notes.push_back(n);
    }
    tonvel_bridge::TimelineTrack track;
    track.notes = notes;
    const core::NoteSelection selection{1, 4, 6, 9, 13};
    // One white row listed (F), so the grid lists no dark rows.
    const core::RollFrame frame{core::TimeAxis{1, 0}, 65, 6};
    const td::Rgba base = td::hex(0x336699);
    const td::Rgba bloom = td::color(td::ColorToken::bloom, td::Appearance::light);
    const td::Rgba text = td::color(td::ColorToken::text, td::Appearance::light);
    const td::DisplayList plain = core::roll_display(
        core::RollInput{track, {}, frame, 65, selection, std::nullopt, base, 120, 40, td::Appearance::light});
    // Each note rounded and stroked on its own.
    td::DisplayList rounded;
    for (const auto& n : notes) {
      const td::RectF r = core::note_rect(n, frame, selection, std::nullopt);
      const bool chosen = selection.contains(n.index);
      const td::Rgba look = n.added ? bloom : base;
      rounded.push_back(td::RectsOp{{r}, 2, td::with_opacity(look, n.velocity * 0.65 + 0.35)});
      td::Path outline;
      outline.add_rounded_rect(r, 2);
      td::StrokeStyle style;
      style.width = chosen ? 1.5 : 0.5;
      rounded.push_back(td::PathStrokeOp{std::move(outline), chosen ? text : look, style});
    }
    for (const double ratio : {1.0, 2.0}) {
      const auto [most, share] = difference(replayed(rounded, ratio), replayed(plain, ratio));
      // Only the corners differ: on these 3 by 5 point notes about a fifth
      // of the ink at one pixel a point. A misplaced outline, a missing fill
      // or a wrong colour differs over whole edges and bodies.
      QVERIFY2(share < 0.3, qPrintable(QStringLiteral("ratio %1: %2 (most %3)").arg(ratio).arg(share).arg(most)));
    }
  }

  void picturesInBothAppearances() {
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "piano-roll-light.png"},
                                   std::pair{td::Appearance::dark, "piano-roll-dark.png"}}) {
      RollWindow w;
      QVERIFY(w.compiled);
      w.roll->setPalette(tw::palette_for(ap));
      QVERIFY(w.show(1100, 420));
      QTest::mouseClick(w.grid(), Qt::LeftButton, {}, w.centre(1));
      const QImage image = w.roll->grab().toImage();
      QVERIFY(!image.isNull());
      QVERIFY(tonvel_ui::testing::save_picture(image, name));
    }
  }
};

TONVEL_QT_TEST(PianoRollViewTest)
#include "piano_roll_view_test.moc"

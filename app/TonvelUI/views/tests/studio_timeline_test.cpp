// The studio workspace as a composer uses it, over a real document model
// (the real compiler, fake audio, a manual clock): ruler clicks and drags,
// the wheel, lane resizing, double-click reveal, Space, the track header's
// chips and menu, fitting in two windows, and what a playback tick
// repaints. Pictures of the workspace in both appearances are written to
// the build folder.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <type_traits>

#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/core/studio/timeline_gestures.hpp"
#include "tonvel_ui/core/studio/timeline_layout.hpp"
#include "tonvel_ui/core/studio/timeline_texts.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/studio/lanes_canvas.hpp"
#include "tonvel_ui/views/studio/piano_roll_view.hpp"
#include "tonvel_ui/views/studio/playhead_overlay.hpp"
#include "tonvel_ui/views/studio/studio_axis.hpp"
#include "tonvel_ui/views/studio/studio_space.hpp"
#include "tonvel_ui/views/studio/studio_timeline_view.hpp"
#include "tonvel_ui/views/studio/time_canvas.hpp"
#include "tonvel_ui/views/studio/track_header.hpp"
#include "tonvel_ui/views/workspaces.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::models::testing;
using namespace tonvel_ui::views::testing;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// A window's compiled starter ("piano" and "lead") and its studio
// workspace. Over the library's compiler (the default) the window is made
// the engine's owner, as a load would; over the fake compiler it is
// compiled from a fixed timeline and loaded.
template <typename Window>
struct StudioOver {
  Window window;
  models::UndoManager undo;
  models::MemorySettings settings;
  std::unique_ptr<StudioSpace> space;
  bool compiled = false;

  // Over `shared`, the settings of the application that opened the window,
  // when given.
  explicit StudioOver(bool compile = true, models::SettingsStore* shared = nullptr) {
    window.model.set_undo_manager(&undo);
    if (compile) {
      if constexpr (std::is_same_v<Window, BridgeWindow>) {
        compiled = compile_and_wait(window.model);
        window.audio.lender().borrow(window.model.transport());
      } else {
        compiled = compile_with(window, models::testing::compiled(), true);
      }
    }
    window.audio.engine_record.calls.clear();
    space = std::make_unique<StudioSpace>(window.model, shared != nullptr ? *shared : settings);
  }
  bool show(int width = 1200, int height = 800) {
    space->resize(width, height);
    space->show();
    return QTest::qWaitForWindowExposed(space.get());
  }
  models::DocumentModel& model() { return window.model; }
  StudioTimelineView& timeline() { return space->timeline(); }
  QWidget* ruler() { return space->findChild<QWidget*>("timeline-ruler"); }
  LanesCanvas* lanes() { return space->findChild<LanesCanvas*>("timeline-lanes"); }
  const tonvel_bridge::TimelineTrack& track(const std::string& name) {
    for (const auto& t : model().compile_cycle().timeline()->tracks)
      if (t.name == name) return t;
    return model().compile_cycle().timeline()->tracks.front();
  }
};
using StudioWindow = StudioOver<BridgeWindow>;

// A window's studio as the window builds it, from the workspace table,
// over a compiled starter and an application hub shared with other windows.
struct FactoryStudio {
  BridgeWindow window;
  models::UndoManager undo;
  models::MemorySettings settings;
  NoDialogs ui;
  RecordedCommands commands;
  models::testing::FakeWindowServices services;
  std::unique_ptr<models::AssistantModel> assistant = views::make_assistant_model(window.model, settings, ui, services);
  std::unique_ptr<models::DocumentationModel> documentation =
      views::make_documentation_model(window.model, settings, services);
  std::unique_ptr<models::InstrumentLabWorkspace> instrument_lab =
      views::make_instrument_lab_workspace(window.model, settings, services);
  std::unique_ptr<models::WaveLabVisit> wave_lab = std::make_unique<models::WaveLabVisit>(window.model, settings);
  std::unique_ptr<StudioSpace> space;
  bool compiled = false;

  explicit FactoryStudio(models::NotificationHub& hub) {
    window.model.set_undo_manager(&undo);
    compiled = compile_and_wait(window.model);
    window.audio.lender().borrow(window.model.transport());
    space.reset(qobject_cast<StudioSpace*>(
        make_workspace(core::Space::studio, {window.model, undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab})));
  }
  bool show(int width) {
    space->resize(width, 800);
    space->show();
    return QTest::qWaitForWindowExposed(space.get());
  }
};


// A wheel event at `at` of the lanes, delivered where the window system
// propagates it: to the timeline view, which takes every wheel event over
// its children.
void wheel(StudioTimelineView& view, QWidget* lanes, QPoint at, QPoint pixels, QPoint angle,
           Qt::KeyboardModifiers modifiers) {
  const QPointF local = lanes->mapTo(&view, at);
  QWheelEvent event(local, view.mapToGlobal(local), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&view, &event);
}

}  // namespace

class StudioTimelineTest : public QObject {
  Q_OBJECT

 private slots:
  void theFirstFitWaitsForTheRealWidthAndFollowsTheWorkspace() {
    StudioWindow w;
    QVERIFY(w.compiled);
    // Created but not laid out: the initial axis, not fitted.
    QVERIFY(!w.space->view().fitted);
    QCOMPARE(w.space->axis().value(), core::TimeAxis::initial());
    QVERIFY(w.show(1200));
    QVERIFY(w.space->view().fitted);
    const double duration = w.model().compile_cycle().timeline()->duration_sec;
    QVERIFY(duration > 0);
    const double split = w.space->findChild<QWidget*>("studio-split")->width();
    QCOMPARE(w.space->axis().value().points_per_second,
             std::clamp((split - 188) * 0.94 / duration, 4.0, 96000.0));
    QCOMPARE(w.space->axis().value().origin, -0.02 * duration);
  }

  // Fit is the studio's as the window builds it: its press is a notice on
  // the application's hub that refits every studio on screen, in every
  // window; Detach Mixer runs the window's command.
  void fitRefitsTheStudiosOfTwoWindows() {
    models::NotificationHub hub;
    FactoryStudio a(hub);
    FactoryStudio b(hub);
    QVERIFY(a.compiled && b.compiled);
    QVERIFY(a.show(1200));
    QVERIFY(b.show(900));
    const core::TimeAxis fitted_a = a.space->axis().value();
    const core::TimeAxis fitted_b = b.space->axis().value();
    a.space->axis().set({300, 2});
    b.space->axis().set({7, 1});
    // A later compile keeps the user's zoom.
    QVERIFY(compile_and_wait(a.window.model));
    QCOMPARE(a.space->axis().value(), (core::TimeAxis{300, 2}));
    auto* fit = a.space->findChild<QAbstractButton*>("studio-fit");
    QVERIFY(fit != nullptr);
    QTest::mouseClick(fit, Qt::LeftButton);
    QCOMPARE(a.space->axis().value(), fitted_a);
    QCOMPARE(b.space->axis().value(), fitted_b);

    QAbstractButton* detach = nullptr;
    for (auto* button : a.space->findChildren<QAbstractButton*>()) {
      if (button->text() == "Detach Mixer") detach = button;
    }
    QVERIFY(detach != nullptr);
    QTest::mouseClick(detach, Qt::LeftButton);
    QCOMPARE(a.commands.ran, std::vector<std::string>{"detach-mixer"});
    QVERIFY(b.commands.ran.empty());
  }

  // The dock's choice is the user's, stored once for every window: picking
  // the piano roll in one window shows it in the other, and a later window
  // opens on it.
  void theDockChoiceFollowsAcrossWindows() {
    models::MemorySettings app_settings;
    StudioWindow a(true, &app_settings);
    StudioWindow b(true, &app_settings);
    QVERIFY(a.compiled && b.compiled);
    for (StudioWindow* w : {&a, &b}) dock_piano_roll(*w->space, w->model());
    QVERIFY(a.show());
    QVERIFY(b.show());
    const auto picker_button = [](StudioWindow& w, const QString& title) -> QAbstractButton* {
      for (auto* button : w.space->findChild<QWidget*>("studio-dock")->findChildren<QAbstractButton*>())
        if (button->text() == title) return button;
      return nullptr;
    };
    const auto shows_roll = [](StudioWindow& w) {
      return w.space->dock_content() != nullptr && w.space->dock_content()->objectName() == "piano-roll-view";
    };
    QVERIFY(!shows_roll(a) && !shows_roll(b));
    QSignalSpy b_changes(b.space.get(), &StudioSpace::dockChanged);
    QTest::mouseClick(picker_button(a, "Piano Roll"), Qt::LeftButton);
    QVERIFY(shows_roll(a));
    QVERIFY(shows_roll(b));
    QCOMPARE(b_changes.size(), 1);
    QVERIFY(picker_button(b, "Piano Roll")->isChecked());
    QCOMPARE(app_settings.values.at("studioDock").toString(), QString("roll"));
    StudioWindow later(false, &app_settings);
    QCOMPARE(later.space->dock_panel(), QString("roll"));
    QTest::mouseClick(picker_button(b, "Mixer"), Qt::LeftButton);
    QVERIFY(!shows_roll(a) && !shows_roll(b));
    QVERIFY(picker_button(a, "Mixer")->isChecked());
    QCOMPARE(later.space->dock_panel(), QString("mixer"));
    QVERIFY(picker_button(later, "Mixer")->isChecked());
  }

  void nothingCompiledShowsTheEmptyStateAndFitsLater() {
    StudioWindow w(false);
    QVERIFY(w.show());
    QVERIFY(!w.model().compile_cycle().timeline());
    QVERIFY(!w.ruler()->isVisible());
    QVERIFY(!w.space->view().fitted);
    // The readout assumes 48000 samples per second: 90 pt/s is 11 ms/pt.
    QCOMPARE(w.space->findChild<QLabel*>("studio-zoom-readout")->text(), QString("11 ms/pt"));
    // A NaN seek lands at 0 and draws nothing wrong.
    w.model().transport().seek(std::nan(""));
    QCOMPARE(w.model().transport().position(), 0.0);
    QVERIFY(compile_and_wait(w.model()));
    QVERIFY(w.ruler()->isVisible());
    QVERIFY(w.space->view().fitted);
  }

  void rulerClicksDragsAndShiftDrags() {
    StudioWindow w;
    QVERIFY(w.show());
    w.space->axis().set({100, -1});
    QWidget* ruler = w.ruler();
    QVERIFY(ruler != nullptr);
    QCOMPARE(ruler->accessibleName(), QString("Ruler"));
    // Assistive technologies step the playhead by the first bar.
    auto* adjustable = dynamic_cast<tw::AccessibleValue*>(ruler);
    QVERIFY(adjustable != nullptr && adjustable->adjustable());
    const double bar = core::ruler_step(w.model().compile_cycle().timeline()->bars);
    QVERIFY(bar > 0);
    adjustable->accessible_adjust(true);
    QCOMPARE(w.model().transport().position(), bar);
    QCOMPARE(adjustable->accessible_value(), QString::fromStdString(core::ruler_accessible_value(bar)));
    adjustable->accessible_adjust(false);
    adjustable->accessible_adjust(false);
    QCOMPARE(w.model().transport().position(), 0.0);
    // A click seeks; left of time 0 it seeks to 0.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(350, 10));
    QCOMPARE(w.model().transport().position(), 2.5);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(w.model().transport().position(), 0.0);
    // A drag scrubs.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseEvent(QTest::MouseMove, ruler, Qt::NoButton, {}, QPoint(300, 10));
    QCOMPARE(w.model().transport().position(), 2.0);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(300, 10));
    QVERIFY(!w.model().project().studio().loop_enabled);

    // A Shift-drag leftwards from 5 s to 3 s: one "Cycle" step per change.
    const double before = w.model().transport().position();
    QTest::mousePress(ruler, Qt::LeftButton, Qt::ShiftModifier, QPoint(600, 10));
    QVERIFY(!w.model().project().studio().loop_enabled);  // a Shift-click alone changes nothing
    QTest::mouseEvent(QTest::MouseMove, ruler, Qt::NoButton, Qt::ShiftModifier, QPoint(500, 10));
    QTest::mouseEvent(QTest::MouseMove, ruler, Qt::NoButton, Qt::ShiftModifier, QPoint(400, 10));
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 10));
    QVERIFY(w.model().project().studio().loop_enabled);
    QCOMPARE(*w.model().project().studio().loop_start, 3.0);
    QCOMPARE(*w.model().project().studio().loop_end, 5.0);
    QCOMPARE(w.model().transport().position(), before);
    QCOMPARE(w.undo.undo_action_name(), QString("Cycle"));
    w.undo.undo();
    QCOMPARE(*w.model().project().studio().loop_start, 4.0);
    QCOMPARE(*w.model().project().studio().loop_end, 5.0);

    // Shift is read at each change: pressed mid-drag it anchors the range
    // at the drag's start; released, the drag seeks again.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseEvent(QTest::MouseMove, ruler, Qt::NoButton, Qt::ShiftModifier, QPoint(700, 10));
    QCOMPARE(*w.model().project().studio().loop_start, 1.0);
    QCOMPARE(*w.model().project().studio().loop_end, 6.0);
    QTest::mouseEvent(QTest::MouseMove, ruler, Qt::NoButton, {}, QPoint(800, 10));
    QCOMPARE(w.model().transport().position(), 7.0);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(800, 10));
  }

  void wheelScrollsAndZooms() {
    StudioWindow w;
    // A lane taller than the view: the lanes scroll.
    w.model().studio_edits().set_track_height("piano", 400);
    QVERIFY(w.show(1200, 500));
    StudioTimelineView& view = w.timeline();
    LanesCanvas* lanes = w.lanes();
    QVERIFY(view.layout_now().max_scroll > 0);
    const core::TimeAxis start{100, 0};
    struct Case {
      const char* what;
      QPoint pixels;
      QPoint angle;
      Qt::KeyboardModifiers modifiers;
      core::TimeAxis axis;
      double scroll_y;
    };
    // Over the lanes at x = 100 (lanes coordinates).
    const double e = std::exp(1.0);
    const Case cases[] = {
        {"a notch down scrolls the lanes by 10", {}, {0, -120}, {}, start, 10},
        {"pixel deltas come first", {0, -3}, {0, -120}, {}, start, 3},
        {"Shift scrolls the axis", {}, {0, -120}, Qt::ShiftModifier, {100, 0.1}, 0},
        {"a horizontal wheel scrolls the axis", {-50, 0}, {}, {}, {100, 0.5}, 0},
        {"Ctrl zooms around the pointer", {}, {0, 1200}, Qt::ControlModifier, {100 * e, 1 - 1 / e}, 0},
        // X11 reports the wheel turned with Alt held as horizontal.
        {"Alt zooms from a horizontal report", {}, {1200, 0}, Qt::AltModifier, {100 * e, 1 - 1 / e}, 0},
    };
    for (const Case& c : cases) {
      w.space->axis().set(start);
      // Back to the top.
      wheel(view, lanes, {100, 20}, {}, {0, 12000}, {});
      QCOMPARE(view.scroll_y(), 0.0);
      wheel(view, lanes, {100, 20}, c.pixels, c.angle, c.modifiers);
      const core::TimeAxis got = w.space->axis().value();
      QVERIFY2(std::abs(got.points_per_second - c.axis.points_per_second) < 1e-9, c.what);
      QVERIFY2(std::abs(got.origin - c.axis.origin) < 1e-9, c.what);
      QVERIFY2(view.scroll_y() == c.scroll_y, c.what);
    }
    // Never past the content.
    wheel(view, lanes, {100, 20}, {}, {0, -120000}, {});
    QCOMPARE(view.scroll_y(), view.layout_now().max_scroll);
  }

  void aLaneResizesFromItsLowerEdgeAsTrackHeightSteps() {
    StudioWindow w;
    QVERIFY(w.show());
    const auto& piano = w.track("piano");
    TrackHeader* header = w.timeline().header(piano.id);
    QVERIFY(header != nullptr);
    QCOMPARE(header->height(), 76);
    auto* strip = header->findChild<QWidget*>("lane-resize");
    QVERIFY(strip != nullptr);
    QCOMPARE(strip->geometry(), QRect(0, 71, 188, 5));
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(50, 2));
    QTest::mouseEvent(QTest::MouseMove, strip, Qt::NoButton, {}, QPoint(50, 22));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(50, 22));
    QCOMPARE(w.model().project().studio().track_heights.at("piano"), 96.0);
    QCOMPARE(w.undo.undo_action_name(), QString("Track Height"));
    // The header (the same widget) and the lane follow.
    QCOMPARE(w.timeline().header(piano.id), header);
    QCOMPARE(header->height(), 96);
    // Up by 100 from 96: the model's 36-point floor.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(50, 2));
    QTest::mouseEvent(QTest::MouseMove, strip, Qt::NoButton, {}, QPoint(50, -98));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(50, -98));
    QCOMPARE(w.model().project().studio().track_heights.at("piano"), 36.0);
    // Colour and height never compile.
    QVERIFY(!w.model().compile_cycle().compile_pending());
  }

  void clicksSelectAndDoubleClicksReveal() {
    StudioWindow w;
    QVERIFY(w.show());
    w.space->axis().set({100, 0});
    const auto& tracks = w.model().compile_cycle().timeline()->tracks;
    QVERIFY(tracks.size() >= 2);
    LanesCanvas* lanes = w.lanes();
    // y = 86: 10 points into the second lane.
    QTest::mouseClick(lanes, Qt::LeftButton, {}, QPoint(5, 86));
    QCOMPARE(w.model().studio_edits().selected_track(), tracks[1].id);
    // Double click on a note: its code.
    const auto& track = tracks[0];
    QVERIFY(!track.notes.empty());
    const auto& note = track.notes.front();
    const double x = w.space->axis().value().x((note.start_sec + note.end_sec) / 2);
    const double y = core::note_centre(track, 76, note.pitch);
    QTest::mouseDClick(lanes, Qt::LeftButton, {}, QPointF(x, y).toPoint());
    QCOMPARE(w.model().studio_edits().selected_track(), track.id);
    QVERIFY(w.model().sources().reveal_request());
    QCOMPARE(w.model().sources().reveal_request()->utf8_start, note.span_start);
    QCOMPARE(w.model().sources().reveal_request()->utf8_end, note.span_end);
    // Past every note: the track's definition, as a caret.
    const double after = w.space->axis().value().x(w.model().compile_cycle().timeline()->duration_sec + 1);
    QTest::mouseDClick(lanes, Qt::LeftButton, {}, QPoint(static_cast<int>(after), 30));
    QCOMPARE(w.model().sources().reveal_request()->path, w.model().project().main_path());
    QCOMPARE(w.model().sources().reveal_request()->utf8_start, track.span_start);
    QCOMPARE(w.model().sources().reveal_request()->utf8_end, track.span_start);
  }

  void spacePlaysAndPausesEvenOverAFocusedToolButton() {
    StudioOver<TestWindow> w;
    QVERIFY(w.compiled);
    QVERIFY(w.show());
    auto* fit = w.space->findChild<QAbstractButton*>("studio-fit");
    QCOMPARE(fit->focusPolicy(), Qt::TabFocus);
    fit->setFocus();
    QSignalSpy fits(w.space.get(), &StudioSpace::fitRequested);
    QTest::keyClick(fit, Qt::Key_Space);
    QVERIFY(wait_until([&] { return w.model().transport().is_playing(); }));
    QCOMPARE(fits.count(), 0);
    // While playing the view pages by this workspace's lanes width
    // (1200 − 188 = 1012 points: 10.12 s at 100 pt/s).
    w.space->axis().set({100, 0});
    w.model().transport().seek(9.9);
    QCOMPARE(w.space->axis().value().origin, 0.0);
    w.model().transport().seek(9.92);
    QCOMPARE(w.space->axis().value().origin, 9.92 - 0.506);
    QTest::keyClick(fit, Qt::Key_Space);
    QVERIFY(!w.model().transport().is_playing());
    // Seeking while paused never moves the view.
    w.model().transport().seek(40);
    QCOMPARE(w.space->axis().value().origin, 9.92 - 0.506);
    QVERIFY(w.window.audio.engine_record.called("pause"));
  }

  void muteChipReachesTheEngineWithoutACompile() {
    StudioWindow w;
    QVERIFY(w.show());
    const auto& piano = w.track("piano");
    TrackHeader* header = w.timeline().header(piano.id);
    QCOMPARE(header->accessibleName(), QString("Track piano"));
    auto* mute = header->findChild<QAbstractButton*>();
    QVERIFY(mute != nullptr);
    QCOMPARE(mute->text(), QString("M"));
    const auto revision = w.model().compile_cycle().compiled_revision();
    QTest::mouseClick(mute, Qt::LeftButton);
    QVERIFY(w.window.audio.engine_record.called("mute " + std::to_string(piano.id) + " 1"));
    QVERIFY(!w.model().compile_cycle().compile_pending());
    QCOMPARE(w.model().compile_cycle().compiled_revision(), revision);
    // Patched in place: the same header and chip show the new state.
    QCOMPARE(w.timeline().header(piano.id), header);
    QVERIFY(mute->isChecked());
    QVERIFY(w.track("piano").mute);
    QCOMPARE(w.undo.undo_action_name(), QString("Mute"));
  }

  // Track names and instruments are data: markup in them shows as typed.
  void headerTextsArePlainText() {
    StudioOver<TestWindow> w(false);
    tonvel_bridge::Timeline piece = two_tracks();
    piece.tracks[0].name = "<b>bold</b>";
    piece.tracks[0].instrument = "<i>Grand</i>";
    QVERIFY(compile_with(w.window, compiled(piece)));
    QVERIFY(w.show());
    TrackHeader* header = w.timeline().header(piece.tracks[0].id);
    QVERIFY(header != nullptr);
    QStringList shown;
    for (QLabel* label : header->findChildren<QLabel*>()) {
      QCOMPARE(label->textFormat(), Qt::PlainText);
      shown << label->text();
    }
    QVERIFY(shown.contains("<b>bold</b>"));
    QVERIFY(shown.contains("<i>Grand</i>"));
  }

  void headerMenuRecoloursAsOneTrackColourStep() {
    StudioWindow w;
    QVERIFY(w.show());
    const auto& piano = w.track("piano");
    TrackHeader* header = w.timeline().header(piano.id);
    std::unique_ptr<QMenu> menu(header->make_menu());
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    // Nothing to reset yet: no reset items.
    QCOMPARE(titles, (QStringList{"Show in Code", "Colour"}));
    QMenu* colours = menu->actions()[1]->menu();
    QVERIFY(colours != nullptr);
    QCOMPARE(colours->actions().size(), 12);
    QCOMPARE(colours->actions()[2]->text(), QString("Colour 3"));
    colours->actions()[2]->trigger();
    QCOMPARE(w.model().project().studio().track_colors.at("piano"), 2);
    QCOMPARE(w.undo.undo_action_name(), QString("Track Colour"));
    QVERIFY(!w.model().compile_cycle().compile_pending());
    w.undo.undo();
    QVERIFY(!w.model().project().studio().track_colors.contains("piano"));
    // With a mixer override the reset item shows; it compiles shortly.
    w.model().studio_edits().set_gain({tonvel_bridge::StripKind::track, static_cast<std::uint32_t>(piano.id)}, -3);
    menu.reset(header->make_menu());
    QCOMPARE(menu->actions().size(), 3);
    QCOMPARE(menu->actions()[2]->text(), QString("Reset Mixer Settings to Code"));
    menu->actions()[2]->trigger();
    QVERIFY(w.model().compile_cycle().compile_pending());
    // "Show in Code": a caret at the track's definition.
    menu->actions()[0]->trigger();
    QCOMPARE(w.model().sources().reveal_request()->utf8_start, piano.span_start);
    QCOMPARE(w.model().sources().reveal_request()->utf8_end, piano.span_start);
  }

  void aTickRepaintsThePlayheadOnly() {
    StudioWindow w;
    QVERIFY(w.show());
    w.space->axis().set({100, 0});
    auto* ruler = w.space->findChild<TimeCanvas*>("timeline-ruler");
    LanesCanvas* lanes = w.lanes();
    QApplication::processEvents();
    ruler->repaint();
    lanes->repaint();
    const int ruler_renders = ruler->renders();
    const int lanes_renders = lanes->renders();
    auto overlays = lanes->findChildren<PlayheadOverlay*>();
    QCOMPARE(overlays.size(), 1);
    for (double t : {0.5, 0.533, 0.567}) {
      w.model().transport().seek(t);
      QApplication::processEvents();
      lanes->repaint();
      ruler->repaint();
    }
    QCOMPARE(ruler->renders(), ruler_renders);
    QCOMPARE(lanes->renders(), lanes_renders);
    QCOMPARE(*overlays[0]->drawn_x(), 56.7);
  }

  // A scroll along the axis moves the kept ruler and lanes pictures, and a
  // scroll down the lanes moves the lanes picture, replaying the uncovered
  // strips only and showing what a fresh drawing would; a zoom draws them
  // anew.
  void aScrollMovesTheKeptPictures() {
    StudioWindow w;
    // A lane taller than the view: the lanes scroll.
    w.model().studio_edits().set_track_height("piano", 400);
    QVERIFY(w.show(1200, 500));
    StudioTimelineView& view = w.timeline();
    auto* ruler = w.space->findChild<TimeCanvas*>("timeline-ruler");
    LanesCanvas* lanes = w.lanes();
    w.space->axis().set({100, 0});
    QApplication::processEvents();
    ruler->repaint();
    lanes->repaint();
    const int ruler_renders = ruler->renders();
    const int lanes_renders = lanes->renders();
    // Notches of a horizontal wheel, 50 points each: two to later time,
    // one back (its strip, on the left, shows the first notes); then 30
    // points down the lanes.
    for (const QPoint pixels : {QPoint(-50, 0), QPoint(-50, 0), QPoint(50, 0), QPoint(0, -30)}) {
      wheel(view, lanes, {100, 20}, pixels, {}, {});
      QApplication::processEvents();
      ruler->repaint();
      lanes->repaint();
    }
    QCOMPARE(w.space->axis().value().origin, 0.5);
    QCOMPARE(view.scroll_y(), 30.0);
    QCOMPARE(ruler->renders(), ruler_renders);
    QCOMPARE(lanes->renders(), lanes_renders);
    QCOMPARE(ruler->strips(), 3);
    QCOMPARE(lanes->strips(), 4);
    const QImage moved_ruler = ruler->grab().toImage();
    const QImage moved_lanes = lanes->grab().toImage();
    ruler->invalidate();
    lanes->invalidate();
    QCOMPARE(moved_ruler, ruler->grab().toImage());
    QCOMPARE(moved_lanes, lanes->grab().toImage());
    // A zoom draws both anew.
    const int before = lanes->renders();
    wheel(view, lanes, {100, 20}, {}, {0, 120}, Qt::ControlModifier);
    QApplication::processEvents();
    lanes->repaint();
    QCOMPARE(lanes->renders(), before + 1);
    QCOMPARE(lanes->strips(), 4);
  }

  void picturesInBothAppearances() {
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "studio-timeline-light.png"},
                                   std::pair{td::Appearance::dark, "studio-timeline-dark.png"}}) {
      StudioWindow w;
      QVERIFY(w.compiled);
      w.space->setPalette(tw::palette_for(ap));
      w.model().studio_edits().set_selected_track(w.track("lead").id);
      w.model().studio_edits().set_loop(true, 1, 3);
      w.model().transport().seek(2.2);
      QVERIFY(w.show(1200, 700));
      const QImage image = w.space->grab().toImage();
      QVERIFY(!image.isNull());
      QVERIFY(tonvel_ui::testing::save_picture(image, name));
    }
  }
};

TONVEL_QT_TEST(StudioTimelineTest)
#include "studio_timeline_test.moc"

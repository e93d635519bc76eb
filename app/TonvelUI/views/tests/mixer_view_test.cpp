// The mixer as a composer uses it, over a document model with a fake
// compiler (timelines with buses, effects and a limiter) or the real one:
// which strips and controls it shows, drags on faders and pan controls
// (each value one undo step, the widget kept through every patch), chips,
// taps, "Reset to code", the loudness panel's reset, and the floating
// panel's life. Pictures in both appearances go to the build folder.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <memory>

#include "tonvel_design/testing/input_support.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/fader.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/level_meter.hpp"
#include "tonvel_design/widgets/pan_control.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/studio/loudness_panel.hpp"
#include "tonvel_ui/views/studio/mixer_panel_controller.hpp"
#include "tonvel_ui/views/studio/mixer_strip.hpp"
#include "tonvel_ui/views/studio/mixer_view.hpp"
#include "tonvel_ui/views/studio/piano_roll_view.hpp"
#include "tonvel_ui/views/studio/studio_space.hpp"
#include "tonvel_ui/models/settings_store.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::models::testing;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;
namespace ts = tonvel_design::qt_testing;
using tonvel_bridge::StripID;
using tonvel_bridge::StripKind;

namespace {

// Fills one effect record field by field; params default to empty, so the effect chains below can
// be written one effect per call.
tonvel_bridge::TimelineEffect effect(std::string kind, std::optional<std::string> preset, double mix, bool bypass,
                                     std::map<std::string, double> params = {}) {
  tonvel_bridge::TimelineEffect e;
  e.kind = std::move(kind);
  e.preset = std::move(preset);
  e.mix = mix;
  e.bypass = bypass;
  e.params = std::move(params);
  return e;
}

// The starter's two tracks ("piano" 0, "lead" 1), a bus "verb" (id 4) with
// three effects, and a master with a limiter at -1 dB.
tonvel_bridge::Timeline mixer_timeline() {
  // Starts from the shared two-track timeline and routes the piano into the bus, which is why the
  // piano strip's output line must read "→ verb".
  auto t = two_tracks();
  t.tracks[0].instrument = "grand";
  t.tracks[0].gain_db = -3;
  t.tracks[0].output = "verb";
  // Two effects on the lead, the chorus bypassed; the delay's params and mix feed the tooltip that
  // the effect-row test reads.
  t.tracks[1].effects = {effect("delay", std::nullopt, 0.29, false, {{"time", 0.375}, {"feedback", 0.4}}),
                         effect("chorus", "wide", 0.5, true)};
  tonvel_bridge::TimelineBus verb;
  verb.id = 4;
  verb.name = "verb";
  verb.output = "master";
  // Three effects on the bus; the strip lists two and ends with "+1 more", as the effect-row test
  // expects.
  verb.effects = {effect("reverb", "hall", 1, false), effect("eq", std::nullopt, 1, false),
                  effect("compressor", std::nullopt, 1, false)};
  t.buses = {verb};
  // The master starts at -1.5 dB, which is the value its fader shows and the value "Reset to code"
  // brings back.
  t.master.gain_db = -1.5;
  t.master.peak_limit_db = -1;
  return t;
}

// A window over the fake compiler and a mixer over its model.
struct MixerWindow {
  TestWindow window;
  std::unique_ptr<MixerView> mixer;

  // Compiles before the view exists, so the mixer is built over a model that already has a
  // timeline; nullopt leaves the model uncompiled for the empty-state test. The load flag goes to
  // compile_with, and in the fader test it makes this model the audio lender's window.
  explicit MixerWindow(std::optional<tonvel_bridge::Timeline> timeline = mixer_timeline(), bool load = false) {
    if (timeline) compile_with(window, compiled(*timeline), load);
    mixer = std::make_unique<MixerView>(window.model);
  }
  // Sizes, shows and waits for exposure; returns false if the window never appears, so every test
  // wraps the call in QVERIFY.
  bool show(int width = 1100, int height = 430) {
    mixer->resize(width, height);
    mixer->show();
    return QTest::qWaitForWindowExposed(mixer.get());
  }
  models::DocumentModel& model() { return window.model; }
  // In these tests index 0 is the piano, 1 the lead, 2 the verb bus and 3 the master, while both
  // tracks exist.
  MixerStrip* strip(std::size_t i) { return mixer->strips().at(i); }
  // Dereferences the compile cycle's timeline, so it may be called only after a compile has
  // produced one.
  const tonvel_bridge::Timeline& timeline() { return *window.model.compile_cycle().timeline(); }
};

// The number of undo steps, each with its name (undoes them all).
QStringList undo_names(models::UndoManager& undo) {
  // Undoes until the stack is empty, prepending each name so the list reads oldest first;
  // afterwards the model is back at its state before the edits, which the following asserts rely
  // on.
  QStringList names;
  while (undo.can_undo()) {
    names.prepend(undo.undo_action_name());
    undo.undo();
  }
  return names;
}

// The centre in the widget's own coordinates, which the press and drag helpers take.
QPoint middle(const QWidget* w) { return QPoint(w->width() / 2, w->height() / 2); }

}  // namespace

class MixerViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Starts with nothing compiled: no strips and a visible empty state; the later compile must hide
  // that same widget and build four strips in the existing view.
  void nothingCompiledShowsTheEmptyState() {
    MixerWindow w(std::nullopt);
    QVERIFY(w.show());
    QCOMPARE(w.mixer->objectName(), QStringLiteral("mixer"));
    QVERIFY(w.mixer->strips().empty());
    auto* empty = w.mixer->findChild<tw::EmptyState*>();
    QVERIFY(empty != nullptr && empty->isVisible());
    QVERIFY(compile_with(w.window, compiled(mixer_timeline())));
    QVERIFY(!empty->isVisible());
    QCOMPARE(w.mixer->strips().size(), 4u);
  }

  // Strips come as tracks, then buses, then the master, so here index 2 is the bus and 3 the
  // master.
  void eachKindShowsItsControls() {
    MixerWindow w;
    QVERIFY(w.show());
    const auto& strips = w.mixer->strips();
    QCOMPARE(strips.size(), 4u);
    MixerStrip* piano = strips[0];
    MixerStrip* bus = strips[2];
    MixerStrip* master = strips[3];
    QCOMPARE(piano->accessibleName(), QStringLiteral("piano"));
    QCOMPARE(piano->fader()->value(), -3.0);
    QCOMPARE(piano->fader()->accessibleName(), QStringLiteral("piano gain"));
    QCOMPARE(piano->pan()->accessibleName(), QStringLiteral("piano pan"));
    QVERIFY(piano->pan()->isVisible() && piano->mute()->isVisible() && piano->solo()->isVisible());
    QCOMPARE(piano->output_line(), QStringLiteral("→ verb"));
    // A bus has mute but no solo.
    QVERIFY(bus->pan()->isVisible() && bus->mute()->isVisible() && !bus->solo()->isVisible());
    // The master: no pan, no chips, a blank output line, its own gain.
    QVERIFY(!master->pan()->isVisible() && !master->mute()->isVisible() && !master->solo()->isVisible());
    QCOMPARE(master->output_line(), QStringLiteral(" "));
    QCOMPARE(master->fader()->value(), -1.5);
    // The faders line up: the master's pan room is kept empty.
    QCOMPARE(master->fader()->mapTo(w.mixer.get(), QPoint()).y(), piano->fader()->mapTo(w.mixer.get(), QPoint()).y());
    // The loudness panel stands right of the master.
    QVERIFY(w.mixer->loudness()->mapTo(w.mixer.get(), QPoint()).x() >
            master->mapTo(w.mixer.get(), QPoint()).x() + master->width());
  }

  void effectRowsCountTheRestAndShowTheirParametersAsPlainText() {
    auto timeline = mixer_timeline();
    // Adds a parameter whose name is HTML markup to the delay, so the tooltip has to escape it.
    timeline.tracks[1].effects[0].params["<img src=\"/etc/hosts\"><b>x</b>"] = 1;
    MixerWindow w(timeline);
    QVERIFY(w.show());
    // findChildren is recursive, so this gathers the text of every label in the strip, nested ones
    // included.
    const auto labels_of = [](QWidget* strip) {
      QStringList texts;
      for (auto* l : strip->findChildren<QLabel*>()) texts << l->text();
      return texts;
    };
    QVERIFY(labels_of(w.strip(2)).contains(QStringLiteral("+1 more")));
    // The lead has only two effects and shows both, so no count label appears at all.
    QVERIFY(!labels_of(w.strip(1)).contains(QStringLiteral("+0 more")));
    QWidget* delay = nullptr;
    // Finds the delay's row by its accessible name; if several widgets matched, the last one would
    // win.
    for (QWidget* child : w.strip(1)->findChildren<QWidget*>()) {
      if (child->accessibleName() == QStringLiteral("delay")) delay = child;
    }
    QVERIFY(delay != nullptr);
    // Markup in a parameter name is shown as written.
    QVERIFY(delay->toolTip().contains(QStringLiteral("&lt;img src=&quot;/etc/hosts&quot;&gt;&lt;b&gt;x&lt;/b&gt; = 1")));
    QVERIFY(delay->toolTip().contains(QStringLiteral("mix 28 %")));
    // The raw tag must not reach the tooltip, which would otherwise render it as rich text.
    QVERIFY(!delay->toolTip().contains(QStringLiteral("<img")));
  }

  void faderDragIsOneStepPerValueOnTheSameWidget() {
    // With load set, this model is the lender's window (checked next), so the gain edits also
    // reach the engine as "gain 0".
    MixerWindow w(mixer_timeline(), true);
    QVERIFY(w.show());
    QCOMPARE(w.window.audio.lender().window(), &w.model());
    MixerStrip* piano = w.strip(0);
    // A QPointer turns null if the fader is deleted, which is how the test proves that the widget
    // survives each patch.
    QPointer<tw::Fader> fader = piano->fader();
    // Press 30 px below the centre, then move up by 10 and 25 px; moving up raises the gain above
    // the starting -3 dB, and each value sent becomes one undo step, three in all.
    const QPoint from = middle(fader) + QPoint(0, 30);
    ts::press(*fader, from);
    ts::drag(*fader, from - QPoint(0, 10));
    ts::drag(*fader, from - QPoint(0, 25));
    ts::release(*fader, from - QPoint(0, 25));
    // The strip and its fader lived through every patch of the timeline.
    QVERIFY(fader != nullptr);
    QCOMPARE(w.strip(0), piano);
    const double db = w.timeline().tracks[0].gain_db;
    QVERIFY(db > -3.0);
    QCOMPARE(fader->value(), db);
    QVERIFY(w.window.audio.engine_record.called("gain 0"));
    // The stored override shows "Reset to code" in place of the output.
    QVERIFY(piano->reset_button()->isVisible());
    QVERIFY(!w.strip(1)->reset_button()->isVisible());
    // No compile: the value is patched in.
    QCOMPARE(w.window.compiler->count("compile"), 1u);
    QCOMPARE(undo_names(w.window.undo),
             (QStringList{"Change Gain", "Change Gain", "Change Gain"}));
    // Undo recompiles with the old overrides, and the fader follows.
    w.window.clock.advance(0.01);
    QVERIFY(w.window.compiler->answer_compile(compiled(mixer_timeline())));
    QCOMPARE(fader->value(), -3.0);
  }

  void panDragAndChips() {
    MixerWindow w;
    QVERIFY(w.show());
    MixerStrip* lead = w.strip(1);
    QPointer<tw::PanControl> pan = lead->pan();
    // Press 3 px inside the right edge and drag to 3 px inside the left edge, which lands at -1,
    // full left; the press and the drag each give a "Change Pan" step.
    ts::press(*pan, QPointF(pan->width() - 3, 6));
    ts::drag(*pan, QPointF(3, 6));
    ts::release(*pan, QPointF(3, 6));
    QVERIFY(pan != nullptr);
    QCOMPARE(w.timeline().tracks[1].pan, -1.0);
    // A document that does not own the engine still records the change.
    QVERIFY(!w.window.audio.engine_record.called("pan"));

    QTest::mouseClick(lead->mute(), Qt::LeftButton);
    QVERIFY(w.timeline().tracks[1].mute);
    QVERIFY(lead->mute()->isChecked());
    QTest::mouseClick(lead->solo(), Qt::LeftButton);
    QVERIFY(w.timeline().tracks[1].solo);
    // Strip 2 is the bus, so its mute lands in buses[0] rather than in a track.
    QTest::mouseClick(w.strip(2)->mute(), Qt::LeftButton);
    QVERIFY(w.timeline().buses[0].mute);
    QCOMPARE(undo_names(w.window.undo), (QStringList{"Change Pan", "Change Pan", "Mute", "Solo", "Mute"}));
    // Undo recompiles; the chips show the records again.
    w.window.clock.advance(0.01);
    // After all five edits are undone, the recompiled timeline carries no mute or solo, and the
    // chips must uncheck.
    QVERIFY(w.window.compiler->answer_compile(compiled(mixer_timeline())));
    QVERIFY(!lead->mute()->isChecked() && !lead->solo()->isChecked());
  }

  void tappingSelectsTrackStripsOnly() {
    MixerWindow w;
    QVERIFY(w.show());
    // Clicks the same point in each strip; the bus and master clicks leave track 1 selected.
    QTest::mouseClick(w.strip(1), Qt::LeftButton, {}, QPoint(30, 20));
    QCOMPARE(w.model().studio_edits().selected_track(), std::optional<std::int64_t>(1));
    QTest::mouseClick(w.strip(2), Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseClick(w.strip(3), Qt::LeftButton, {}, QPoint(30, 20));
    QCOMPARE(w.model().studio_edits().selected_track(), std::optional<std::int64_t>(1));
    // Selecting is not an edit.
    QVERIFY(!w.window.undo.can_undo());
  }

  void resetToCodeRemovesTheOverrideAndRecompiles() {
    MixerWindow w;
    QVERIFY(w.show());
    // Sets the override through the studio edits directly, without the UI, and the master strip
    // must show it at once: the reset button appears and the fader reads 2.
    w.model().studio_edits().set_gain(StripID::master(), 2);
    MixerStrip* master = w.strip(3);
    QVERIFY(master->reset_button()->isVisible());
    QCOMPARE(master->fader()->value(), 2.0);
    // The reset records "Reset to Code" and schedules a recompile, which raises the compile count
    // to 2 once the clock has advanced.
    QTest::mouseClick(master->reset_button(), Qt::LeftButton);
    QVERIFY(!master->reset_button()->isVisible());
    QCOMPARE(w.window.undo.undo_action_name(), QStringLiteral("Reset to Code"));
    w.window.clock.advance(0.01);
    QCOMPARE(w.window.compiler->count("compile"), 2u);
    QVERIFY(w.window.compiler->answer_compile(compiled(mixer_timeline())));
    // The answered compile updates the same strip object, and its fader returns to the code's
    // -1.5.
    QCOMPARE(w.strip(3), master);
    QCOMPARE(master->fader()->value(), -1.5);
  }

  void aRecompileKeepsStripsByAddress() {
    MixerWindow w;
    QVERIFY(w.show());
    MixerStrip* lead = w.strip(1);
    MixerStrip* bus = w.strip(2);
    auto timeline = mixer_timeline();
    // Drops the piano and appends a copy of the lead with a new id; after the compile, the lead
    // and bus strips must be the same objects at their new indices.
    timeline.tracks.erase(timeline.tracks.begin());
    auto huge = timeline.tracks[0];
    // 1 << 32 is one past the largest 32-bit unsigned value, so this track gets no strip and three
    // remain: the lead, the bus and the master.
    huge.id = std::int64_t{1} << 32;
    huge.name = "huge";
    timeline.tracks.push_back(huge);
    QVERIFY(compile_with(w.window, compiled(timeline)));
    // The piano went, the track beyond 32 bits gets no strip.
    QCOMPARE(w.mixer->strips().size(), 3u);
    QCOMPARE(w.strip(0), lead);
    QCOMPARE(w.strip(1), bus);
  }

  void metersShowThePeakHold() {
    MixerWindow w;
    QVERIFY(w.show());
    MixerStrip* piano = w.strip(0);
    // With no meter set, the peak hold reads minus infinity.
    QCOMPARE(piano->peak_hold_text(), QStringLiteral("-∞ dB"));
    td::MeterLevel level;
    level.peakLeft = 0.5;
    // A hold of 1.0 is full scale, 20·log10(1) = 0, so the text reads +0.0 dB; the peak of 0.5
    // would give about -6, so the text follows the hold.
    level.holdLeft = 1.0;
    piano->set_meter(&level);
    QCOMPARE(piano->peak_hold_text(), QStringLiteral("+0.0 dB"));
    QCOMPARE(piano->meter()->values().peakLeft, 0.5);
    // A null meter resets the shown values to zero.
    piano->set_meter(nullptr);
    QCOMPARE(piano->meter()->values().peakLeft, 0.0);
  }

  void loudnessResetActsOnTheSharedEngineWhateverTheOwner() {
    MixerWindow w;
    QVERIFY(w.show());
    // This model is not the lender's window, yet the reset must still reach the shared engine.
    QVERIFY(w.window.audio.lender().window() != &w.model());
    const auto readouts = w.mixer->loudness()->readouts();
    QCOMPARE(readouts.size(), 7u);
    // Before any measurement, the LUFS readout at index 0 and the dBTP readout at index 3 show a
    // dash.
    QCOMPARE(readouts[0]->value(), QStringLiteral("– LUFS"));
    QCOMPARE(readouts[3]->value(), QStringLiteral("– dBTP"));
    QTest::mouseClick(w.mixer->loudness()->reset_button(), Qt::LeftButton);
    QVERIFY(w.window.audio.engine_record.called("reset statistics"));
  }

  void floatingPanelTogglesAndForgetsAClosedPanel() {
    MixerWindow w;
    // A plain host window that parents the floating panel.
    QWidget window;
    window.show();
    // The controller is shared by every test, so each test closes its panels or destroys their
    // owners before it ends.
    auto& panels = MixerPanelController::shared();
    panels.toggle(w.model(), &window);
    QPointer<QWidget> first = panels.panel(w.model());
    QVERIFY(first != nullptr);
    QCOMPARE(first->parentWidget(), &window);
    // The Tool flag keeps the panel floating over its parent window.
    QVERIFY(first->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(first->windowTitle(), QStringLiteral("Mixer — Untitled"));
    QCOMPARE(first->size(), QSize(760, 430));
    QVERIFY(first->findChild<MixerView*>() != nullptr);
    // Toggling again closes it.
    panels.toggle(w.model(), &window);
    QVERIFY(panels.panel(w.model()) == nullptr);
    // QTRY_VERIFY lets events run, because the panel may be destroyed only after toggle has
    // returned, even though the controller forgets it at once.
    QTRY_VERIFY(first == nullptr);
    // Closed by its own button: the next request opens a new panel.
    panels.toggle(w.model(), &window);
    QPointer<QWidget> second = panels.panel(w.model());
    QVERIFY(second != nullptr);
    // Closing the panel through its own close must also make the controller forget it.
    second->close();
    QVERIFY(panels.panel(w.model()) == nullptr);
    panels.toggle(w.model(), &window);
    QVERIFY(panels.panel(w.model()) != nullptr);
    // Either a new widget was made, or the old one is already gone and its QPointer is null.
    QVERIFY(panels.panel(w.model()) != second || second == nullptr);
    // Closes the last panel so that none outlives this test's model.
    panels.toggle(w.model(), &window);
  }

  void panelsAreIndependentAndGoWithTheirDocument() {
    auto& panels = MixerPanelController::shared();
    // Two documents on the heap, so that each can be destroyed in the middle of the test.
    auto first = std::make_unique<MixerWindow>();
    auto second = std::make_unique<MixerWindow>();
    auto window = std::make_unique<QWidget>();
    QWidget other_window;
    panels.toggle(first->model(), window.get());
    panels.toggle(second->model(), &other_window);
    QPointer<QWidget> first_panel = panels.panel(first->model());
    QPointer<QWidget> second_panel = panels.panel(second->model());
    QVERIFY(first_panel && second_panel && first_panel != second_panel);
    // Closing a document window takes its panel along.
    window.reset();
    QVERIFY(first_panel == nullptr);
    QVERIFY(panels.panel(second->model()) == second_panel);
    // A model that goes before its window takes its panel along too.
    second.reset();
    QVERIFY(second_panel == nullptr);
  }

  void theStudioDocksTheMixerBesideThePianoRoll() {
    MixerWindow w;
    models::MemorySettings settings;
    StudioSpace space(w.model(), settings);
    // The piano roll is docked first, yet the dock opens on the mixer.
    dock_piano_roll(space, w.model());
    dock_mixer(space, w.model());
    // The mixer is the dock's first choice.
    QVERIFY(qobject_cast<MixerView*>(space.dock_content()) != nullptr);
    // The dock's buttons are taken in child order: index 0 is the mixer, index 1 the piano roll.
    auto* roll_button = space.findChild<QWidget*>(QStringLiteral("studio-dock"))->findChildren<QAbstractButton*>()[1];
    auto* mixer_button = space.findChild<QWidget*>(QStringLiteral("studio-dock"))->findChildren<QAbstractButton*>()[0];
    roll_button->click();
    QVERIFY(qobject_cast<PianoRollView*>(space.dock_content()) != nullptr);
    mixer_button->click();
    // Kept in a QPointer so that the repeated click can be compared against this same widget.
    QPointer<QWidget> mixer = space.dock_content();
    QVERIFY(qobject_cast<MixerView*>(mixer) != nullptr);
    // Choosing the shown panel again keeps it.
    mixer_button->click();
    QCOMPARE(space.dock_content(), mixer.data());
  }

  void realCompilerStarterFaderStepsAndUndo() {
    // The real compiler: the undo manager is attached before the first compile so that every later
    // edit is recorded.
    BridgeWindow w;
    models::UndoManager undo;
    w.model.set_undo_manager(&undo);
    QVERIFY(compile_and_wait(w.model));
    MixerView mixer(w.model);
    mixer.resize(900, 430);
    mixer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mixer));
    // The starter has at least two strips; the first one is used, whatever it is.
    QVERIFY(mixer.strips().size() >= 2);
    MixerStrip* first = mixer.strips().front();
    const double before = first->fader()->value();
    // Each Up key moves the gain 0.5 dB, so two presses give before + 1.0, and each press is its
    // own "Change Gain" step.
    QVERIFY(ts::key(*first->fader(), Qt::Key_Up));
    QVERIFY(ts::key(*first->fader(), Qt::Key_Up));
    QCOMPARE(first->fader()->value(), before + 1.0);
    QCOMPARE(undo.undo_action_name(), QStringLiteral("Change Gain"));
    undo.undo();
    const auto revision = w.model.compile_cycle().compiled_revision();
    w.clock.advance(0.01);
    // Waits until compiled_revision passes the one read before the clock advanced, which is the
    // recompile the undo scheduled.
    QVERIFY(wait_until([&] { return w.model.compile_cycle().compiled_revision() > revision; }));
    QCOMPARE(mixer.strips().front(), first);
    // The same strip object now shows before + 0.5, the value left after undoing one of the two
    // steps.
    QCOMPARE(first->fader()->value(), before + 0.5);
    // Undoing the last step leaves no override; the code's values return
    // with the compile it schedules.
    undo.undo();
    QVERIFY(!undo.can_undo());
    QVERIFY(!w.model.studio_edits().has_override(first->values().strip));
  }

  void picturesInBothAppearances() {
    // Each appearance gets a new mixer and its own file name.
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "mixer-light.png"},
                                   std::pair{td::Appearance::dark, "mixer-dark.png"}}) {
      MixerWindow w;
      w.mixer->setPalette(tw::palette_for(ap));
      QVERIFY(w.show(1000, 430));
      // A selected lead, a 2.5 dB override and a fixed meter level, so the picture shows the
      // selection, the reset button and a filled meter.
      w.model().studio_edits().set_selected_track(1);
      w.model().studio_edits().set_gain(StripID{StripKind::track, 1}, 2.5);
      td::MeterLevel level{0.5, 0.4, 0.2, 0.18, 1.0, 0.6, 0, 0};
      w.strip(1)->set_meter(&level);
      const QImage image = w.mixer->grab().toImage();
      QVERIFY(!image.isNull());
      QVERIFY(tonvel_ui::testing::save_picture(image, name));
    }
  }
};

TONVEL_QT_TEST(MixerViewTest)

#include "mixer_view_test.moc"

// The wave lab's live displays as the tool table builds them, over a
// document model whose fake engine holds this window's program and a tap
// the test fills; their redraws come from the workspace's clock, moved by
// hand.

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/wavelab/lab_empty.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/wavelab/lab_refresh.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/lab_display.hpp"
#include "tonvel_ui/views/wavelab/lab_empty_view.hpp"
#include "tonvel_ui/views/wavelab/oscilloscope_view.hpp"
#include "tonvel_ui/views/wavelab/spectrum_view.hpp"
#include "tonvel_ui/views/wavelab/vectorscope_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_tools.hpp"
#include "wave_lab_rig.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using tonvel_ui::views::testing::LentWindowParts;
using tonvel_ui::views::testing::WaveLabRig;
using tonvel_ui::views::testing::fill_tap;
using models::testing::compile_with;
using models::testing::compiled;
namespace tw = tonvel_design::widgets;

namespace {

// A window whose program is in the fake engine, the wave lab's workspace
// over it, and the tool table's parts; a tone on the tap and the clock's
// ticks.
struct LabRig : WaveLabRig {
  using WaveLabRig::WaveLabRig;

  // The tap recorded `frames` frames of a sine of `hz` at `amplitude` on
  // the left, and `right_factor` times it on the right.
  void play_tone(double hz, double amplitude, double right_factor = 1, std::int64_t frames = 65536) {
    fill_tap(engine(), static_cast<std::size_t>(frames), [&](std::size_t i) {
      const double v = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000.0);
      return std::pair{v, v * right_factor};
    });
    engine().tap_written = engine().tap_written.value_or(0) + static_cast<std::uint64_t>(frames);
  }
  void tick() { w.clock.advance(workspace.refresh().period()); }
};

QString spoken_value(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value); }

QString readout_value(const LabReadoutRow* row, int i) {
  return row->readouts().at(static_cast<std::size_t>(i))->value();
}

}  // namespace

class WaveLabToolsTest : public QObject {
  Q_OBJECT

 private slots:
  // The window keeps the workspace for one visit: each view starts a fresh
  // one with its own reduced motion, the view that goes ends it, and a view
  // that goes after the next visit began leaves the new workspace alone; its
  // ended workspace no longer follows a tool picked elsewhere, and goes only
  // after it.
  void aVisitsWorkspaceEndsWithItsOwnViewOnly() {
    models::testing::TestWindow w;
    LentWindowParts lent(w.model, w.undo);
    auto first = std::make_unique<WaveLabSpace>(lent.parts, false);
    QCOMPARE(lent.wave_lab.workspace(), &first->workspace());
    first.reset();
    QVERIFY(lent.wave_lab.workspace() == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto old = std::make_unique<WaveLabSpace>(lent.parts, false);
    auto next = std::make_unique<WaveLabSpace>(lent.parts, true);
    QVERIFY(&old->workspace() != &next->workspace());
    QVERIFY(next->workspace().reduce_motion());
    QCOMPARE(lent.wave_lab.workspace(), &next->workspace());
    const QWidget* old_tool = old->tool_view();
    const QWidget* next_tool = next->tool_view();
    lent.settings.set_value("waveLabTool", "scope");
    QCOMPARE(old->tool_view(), old_tool);
    QVERIFY(next->tool_view() != next_tool);
    QVERIFY(qobject_cast<OscilloscopeView*>(next->tool_view()) != nullptr);

    old.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(lent.wave_lab.workspace(), &next->workspace());
    lent.settings.set_value("waveLabTool", "vector");
    QVERIFY(qobject_cast<VectorscopeView*>(next->tool_view()) != nullptr);
    next.reset();
    QVERIFY(lent.wave_lab.workspace() == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The table builds every tool's view, each named after its tool.
  void theTableBuildsEachToolsView() {
    LabRig rig;
    for (const core::WaveLabToolRow& row : core::kWaveLabTools) {
      std::unique_ptr<QWidget> view(make_wave_lab_tool(row.tool, rig.tool_parts));
      QCOMPARE(view->objectName(), QStringLiteral("wavelab-tool-") + QString::fromUtf8(row.raw.data()));
      // Every tool has its own view, none a placeholder.
      QVERIFY(qobject_cast<tw::EmptyState*>(view.get()) == nullptr);
    }
    QCOMPARE(wave_lab_tool_views().size(), core::kWaveLabTools.size());
  }

  // A tone triggers the trace and is measured; a level above its peak is
  // never crossed; without the trigger the trace runs free and the level
  // cannot be set.
  void theScopeTriggersAndMeasuresATone() {
    LabRig rig;
    rig.play_tone(480, 0.5);
    auto scope = rig.make<OscilloscopeView>(core::WaveLabTool::scope);
    QVERIFY(scope);
    QVERIFY(scope->body()->showing_plot());
    QCOMPARE(spoken_value(scope->canvas()), QStringLiteral("peak -6.0 dB, frequency 480.0 Hz"));
    QCOMPARE(readout_value(scope->readout_row(), 5), QStringLiteral("triggered"));
    QCOMPARE(spoken_value(scope->span_slider()), QStringLiteral("20.00 milliseconds"));
    QCOMPARE(spoken_value(scope->gain_slider()), QStringLiteral("times 1.0"));

    // The controls write the settings every window shares.
    scope->level_slider()->setValue(scope->level_slider()->maximum());
    QCOMPARE(rig.settings.value("scopeLevel")->toDouble(), 1.0);
    QCOMPARE(readout_value(scope->readout_row(), 5), QStringLiteral("no trigger: level not crossed"));
    scope->trigger_box()->click();
    QCOMPARE(rig.settings.value("scopeTrigger")->toBool(), false);
    QVERIFY(!scope->level_slider()->isEnabled());
    QCOMPARE(readout_value(scope->readout_row(), 5), QStringLiteral("free-running"));
    scope->gain_slider()->setValue(scope->gain_slider()->maximum());
    QCOMPARE(rig.settings.value("scopeGain")->toDouble(), 256.0);
    QCOMPARE(spoken_value(scope->gain_slider()), QStringLiteral("times 256.0"));
  }

  // The displays redraw at the clock's ticks, not while held, and say why
  // when there is nothing to draw.
  void theDisplaysFollowTheClockAndSayWhyTheyAreEmpty() {
    LabRig rig(false);
    auto scope = rig.make<OscilloscopeView>(core::WaveLabTool::scope);
    QVERIFY(!scope->body()->showing_plot());
    const LabEmptyView* empty = scope->body()->empty_view();
    QCOMPARE(empty->title(), QStringLiteral("No signal"));
    QCOMPARE(empty->message(), QString::fromUtf8(core::lab_empty_text::kNotInEngine.data()));

    QVERIFY(compile_with(rig.w, compiled(), true));
    rig.tick();
    QCOMPARE(empty->message(), QString::fromUtf8(core::lab_empty_text::kNoAudioYet.data()));
    rig.engine().tap_left.assign(4096, 0.0f);
    rig.engine().tap_right.assign(4096, 1e-7f);
    rig.tick();
    QVERIFY(!scope->body()->showing_plot());
    QCOMPARE(empty->title(), QStringLiteral("Silence"));

    rig.play_tone(480, 0.5);
    rig.workspace.signal().set_hold(true);
    rig.tick();
    QVERIFY(!scope->body()->showing_plot());
    rig.workspace.signal().set_hold(false);
    rig.tick();
    QVERIFY(scope->body()->showing_plot());
  }

  // A mono signal is a vertical line: correlation +1, balance 0; the
  // window's length is one of five, stored.
  void theVectorscopeMeasuresCorrelationAndBalance() {
    LabRig rig;
    rig.play_tone(300, 0.4);
    auto vector = rig.make<VectorscopeView>(core::WaveLabTool::vector);
    QVERIFY(vector);
    QVERIFY(vector->body()->showing_plot());
    QCOMPARE(spoken_value(vector->canvas()), QStringLiteral("correlation 1.00, balance 0.00"));
    QCOMPARE(vector->readouts().front()->value(), QStringLiteral("+1.000"));
    QCOMPARE(vector->correlation_bar()->value(), 1.0);
    QCOMPARE(vector->note()->full_text(), QStringLiteral("Measured on 4096 samples at 48000 Hz (85 ms)."));

    rig.play_tone(300, 0.4, 0);
    rig.tick();
    QCOMPARE(vector->balance_bar()->value(), -1.0);

    QComboBox* picker = vector->frames_picker();
    QCOMPARE(picker->count(), 5);
    QCOMPARE(picker->currentText(), QStringLiteral("4096 samples"));
    picker->setCurrentIndex(0);
    emit picker->activated(0);
    QCOMPARE(rig.settings.value("vectorFrames")->toLongLong(), 1024);
    QCOMPARE(vector->note()->full_text(), QStringLiteral("Measured on 1024 samples at 48000 Hz (21 ms)."));
  }

  // The spectrum names the strongest peak; peak hold enables its reset; the
  // averaging is read out in whole per cent; a new size starts the average
  // afresh.
  void theSpectrumNamesItsPeakAndKeepsItsAverage() {
    LabRig rig;
    // On a bin of every size offered: the peak's frequency is exact.
    rig.play_tone(1500, 0.5);
    auto spectrum = rig.make<SpectrumView>(core::WaveLabTool::spectrum);
    QVERIFY(spectrum);
    QVERIFY(spectrum->body()->showing_plot());
    QCOMPARE(spoken_value(spectrum->canvas()), QStringLiteral("strongest peak 1.500 kHz at -6.0 dBFS"));
    QCOMPARE(spectrum->accumulator().averaged_power().size(), std::size_t{2049});
    QCOMPARE(spoken_value(spectrum->averaging_slider()), QStringLiteral("50 percent"));
    spectrum->averaging_slider()->setValue(spectrum->averaging_slider()->maximum());
    QCOMPARE(spoken_value(spectrum->averaging_slider()), QStringLiteral("95 percent"));

    QVERIFY(!spectrum->reset_hold_button()->isEnabled());
    spectrum->hold_box()->click();
    QCOMPARE(rig.settings.value("fftHold")->toBool(), true);
    QVERIFY(spectrum->reset_hold_button()->isEnabled());

    QComboBox* size = spectrum->size_picker();
    size->setCurrentIndex(size->findText("1024"));
    emit size->activated(size->currentIndex());
    QCOMPARE(rig.settings.value("fftSize")->toLongLong(), 1024);
    QCOMPARE(spectrum->accumulator().averaged_power().size(), std::size_t{513});
    QCOMPARE(spectrum->window_picker()->currentText(), QStringLiteral("Hann"));
    QCOMPARE(spectrum->floor_picker()->currentText(), QStringLiteral("-120 dB"));
  }

  // Stored values no control offers never make a display allocate without
  // bound: numbers are kept in their controls' ranges, and a size that is
  // not offered reads as the default.
  void storedValuesOutsideTheControlsAreBounded() {
    LabRig rig;
    rig.play_tone(480, 0.5);
    rig.settings.set_value("scopeSpanMs", QStringLiteral("1e9"));
    rig.settings.set_value("scopeGain", QStringLiteral("-5"));
    rig.settings.set_value("scopeLevel", QStringLiteral("nan"));
    rig.settings.set_value("vectorFrames", QStringLiteral("1e12"));
    rig.settings.set_value("fftSize", QStringLiteral("3"));
    rig.settings.set_value("fftWindow", 9);
    rig.settings.set_value("fftStereo", -1);
    rig.settings.set_value("fftAverage", 7);
    rig.settings.set_value("fftFloor", QStringLiteral("1e300"));

    auto scope = rig.make<OscilloscopeView>(core::WaveLabTool::scope);
    QCOMPARE(scope->settings().span_ms, 1000.0);
    QCOMPARE(scope->settings().gain, 1.0);
    QCOMPARE(scope->settings().level, 0.0);
    QCOMPARE(spoken_value(scope->span_slider()), QStringLiteral("1000.00 milliseconds"));
    QVERIFY(scope->body()->showing_plot());

    auto vector = rig.make<VectorscopeView>(core::WaveLabTool::vector);
    QCOMPARE(vector->frames(), std::int64_t{4096});
    QCOMPARE(vector->frames_picker()->currentText(), QStringLiteral("4096 samples"));
    QVERIFY(vector->body()->showing_plot());

    auto spectrum = rig.make<SpectrumView>(core::WaveLabTool::spectrum);
    const core::SpectrumSettings s = spectrum->settings();
    QCOMPARE(s.size, std::int64_t{4096});
    QCOMPARE(s.window_raw, 1);
    QCOMPARE(s.channel, std::int64_t{0});
    QCOMPARE(s.averaging, 0.95);
    QCOMPARE(s.floor_db, -60.0);
    QVERIFY(spectrum->body()->showing_plot());
  }
};

TONVEL_QT_TEST(WaveLabToolsTest)
#include "wave_lab_tools_test.moc"

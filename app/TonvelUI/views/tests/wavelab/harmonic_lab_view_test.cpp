// The harmonic lab as the wave lab's tool table builds it, over a window
// whose fake engine's tap the test fills; its measurements run when the test
// runs the window's executor. Also renders it with fixed data in both
// appearances into pictures/wave-lab-harmonics-light.png and -dark.png.

#include <QAccessible>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "wave_lab_meters_picture.hpp"
#include "wave_lab_rig.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"
#include "tonvel_ui/core/wavelab/lab_empty.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/picture_window.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/plot_canvas.hpp"
#include "tonvel_ui/views/wavelab/harmonic_lab_view.hpp"
#include "tonvel_ui/views/wavelab/lab_empty_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_tools.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::FakeEngine;
using models::testing::TestWindow;
using models::testing::wait_until;
using tonvel_ui::views::testing::fill_tap;
using tonvel_ui::views::testing::LentWindowParts;
using tonvel_ui::views::testing::WaveLabRig;
namespace td = tonvel_design::core;

namespace {

// The tap holds 65536 frames at 48 kHz: partials 1…`partials` of `hz`, the
// n-th at amplitude `amplitude`/n, plus a little noise when `noisy`; with
// `partials` 0, noise alone.
void play_harmonics(FakeEngine& engine, double hz, double amplitude, int partials, bool noisy = false) {
  constexpr std::size_t kFrames = 65536;
  std::uint32_t noise = 4711;
  fill_tap(engine, kFrames, [&](std::size_t i) {
    const double t = static_cast<double>(i) / 48000.0;
    double v = 0;
    for (int n = 1; n <= partials; ++n) v += amplitude / n * std::sin(2 * std::numbers::pi * hz * n * t);
    noise = noise * 1664525u + 1013904223u;
    const double hiss = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
    if (partials == 0) v = 0.5 * hiss;
    if (noisy) v += 0.0005 * hiss;
    return std::pair{v, v};
  });
  engine.tap_written = engine.tap_written.value_or(0) + kFrames;
}

// The tap holds 65536 frames of digital silence.
void play_silence(FakeEngine& engine) {
  fill_tap(engine, 65536, [](std::size_t) { return std::pair{0.0, 0.0}; });
  engine.tap_written = engine.tap_written.value_or(0) + 65536;
}

// A window (its program in the fake engine unless asked otherwise), the
// wave lab's workspace over it and the tool table's parts, measured by hand.
struct HarmonicRig : WaveLabRig {
  explicit HarmonicRig(bool in_engine) : WaveLabRig(in_engine) {}

  // The next tick of the lab's timer, and the measurement it started.
  void measure() {
    w.clock.advance(core::kHarmonicLabPeriod);
    w.executor.run_all();
  }
};

QString harmonic_spoken(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value); }

}  // namespace

class HarmonicLabViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Nothing in the engine, then silence: the lab's empty state with the
  // source's reason, then "Silence". A harmonic tone: the chart named
  // "Harmonic levels" with its figures and one line per partial. Noise:
  // "No pitch found". Silence again hides the result; a source with a
  // reason shows it even with a result stored.
  void itShowsTheSourcesStateTheResultOrNoPitch() {
    HarmonicRig rig(false);
    std::unique_ptr<QWidget> made(make_wave_lab_tool(core::WaveLabTool::harmonics, rig.tool_parts));
    auto* view = qobject_cast<HarmonicLabView*>(made.get());
    QVERIFY(view != nullptr);
    QCOMPARE(view->objectName(), QStringLiteral("wavelab-tool-harmonics"));
    view->resize(900, 600);
    view->show();
    QCOMPARE(view->current_content(), static_cast<QWidget*>(view->empty_view()));
    QCOMPARE(view->empty_view()->title(), QStringLiteral("No signal"));
    QCOMPARE(view->empty_view()->message(), QString::fromUtf8(core::lab_empty_text::kNotInEngine.data()));

    QVERIFY(compile_with(rig.w, compiled(), true));
    play_silence(rig.w.audio.engine_record);
    rig.measure();
    QVERIFY(view->empty_view()->silent());
    QCOMPARE(view->empty_view()->title(), QStringLiteral("Silence"));
    QCOMPARE(rig.w.executor.pending(), std::size_t{0});

    play_harmonics(rig.w.audio.engine_record, 440, 0.4, 6);
    rig.measure();
    QVERIFY(wait_until([&] { return view->current_content() == view->result_view(); }));
    QCOMPARE(view->chart()->accessibleName(), QStringLiteral("Harmonic levels"));
    QVERIFY(harmonic_spoken(view->chart()).startsWith(QStringLiteral("fundamental 440.0 Hz, ")));
    QCOMPARE(view->readouts().size(), std::size_t{7});
    QCOMPARE(view->readouts().front()->value(), QStringLiteral("440.0 Hz \u00B7 A4"));
    QVERIFY(view->readouts()[2]->value().endsWith(QStringLiteral(" %")));
    const auto& m = *view->lab().measurement();
    QCOMPARE(view->partial_lines().size(), m.harmonics.size());
    QVERIFY(view->partial_lines().front()->full_text().startsWith(QStringLiteral(" 1     440.00 Hz")));
    QVERIFY(view->note()->full_text().contains(QStringLiteral("on 32768 samples at 48000 Hz.")));

    play_harmonics(rig.w.audio.engine_record, 0, 0, 0);
    rig.measure();
    QVERIFY(wait_until([&] { return !view->lab().busy(); }));
    QCOMPARE(view->current_content(), static_cast<QWidget*>(view->no_pitch_view()));
    QCOMPARE(view->no_pitch_view()->title(), QStringLiteral("No pitch found"));
    QCOMPARE(view->no_pitch_view()->message(),
             QStringLiteral("The signal is not periodic enough to measure harmonics (noise, silence between notes, "
                            "or several notes at once)."));

    play_harmonics(rig.w.audio.engine_record, 440, 0.4, 3);
    rig.measure();
    QVERIFY(wait_until([&] { return view->current_content() == view->result_view(); }));
    QCOMPARE(view->partial_lines().size(), view->lab().measurement()->harmonics.size());
    play_silence(rig.w.audio.engine_record);
    rig.measure();
    QVERIFY(view->empty_view()->silent());
    QCOMPARE(view->current_content(), static_cast<QWidget*>(view->empty_view()));
    QVERIFY(view->lab().measurement());

    // Another source without signal: its reason, though a result is stored.
    rig.workspace.signal().set_source(core::LabSource::preview());
    QCOMPARE(view->current_content(), static_cast<QWidget*>(view->empty_view()));
    QVERIFY(!view->empty_view()->silent());
    QCOMPARE(view->empty_view()->title(), QStringLiteral("No signal"));

    // Hidden, the lab stops measuring.
    view->hide();
    QVERIFY(!view->lab().shown());
  }

  void rendersTheHarmonicLabInBothAppearances() {
    TestWindow playing;
    QVERIFY(compile_with(playing, compiled(), true));
    play_harmonics(playing.audio.engine_record, 220, 0.3, 9, true);
    for (const auto& [ap, name] : {std::pair{td::Appearance::light, "wave-lab-harmonics-light.png"},
                                   std::pair{td::Appearance::dark, "wave-lab-harmonics-dark.png"}}) {
      LentWindowParts lent(playing.model, playing.undo);
      lent.settings.set_value("waveLabTool", "harmonics");
      auto space = std::make_unique<WaveLabSpace>(lent.parts, false);
      tonvel_ui::testing::dress_for_picture(*space, ap);
      space->resize(1240, 640);
      space->show();
      QVERIFY(QTest::qWaitForWindowExposed(space.get()));
      auto* view = qobject_cast<HarmonicLabView*>(space->tool_view());
      QVERIFY(view != nullptr);
      playing.executor.run_all();
      QVERIFY(wait_until([&] { return view->current_content() == view->result_view(); }));
      QVERIFY(tonvel_ui::testing::save_picture(*space, QString::fromLatin1(name)));
    }
    QVERIFY(views::testing::save_wave_lab_meters_pictures());
  }
};

TONVEL_QT_TEST(HarmonicLabViewTest)
#include "harmonic_lab_view_test.moc"

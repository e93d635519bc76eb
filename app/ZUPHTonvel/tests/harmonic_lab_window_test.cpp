// The harmonic lab as a document window shows it: the wave lab opened by the
// window's own workspace picker, the harmonic lab picked in its tool list,
// then a tone imported into the lab's source measured on the lab's own
// timer.

#include <QListWidget>
#include <QTest>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "wave_lab_fixture.hpp"
#include "tonvel_bridge/lab.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/wavelab/harmonic_lab_view.hpp"
#include "tonvel_ui/views/wavelab/lab_empty_view.hpp"
#include "tonvel_ui/views/wavelab/wave_lab_space.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::WaveLabTool;
using tonvel_ui::views::HarmonicLabView;
using tonvel_ui::views::WaveLabSpace;

namespace {

// One second of sines of the given frequencies (Hz) and amplitudes, on both
// sides.
bool write_partials(const std::filesystem::path& path, const std::vector<std::pair<double, double>>& partials) {
  std::vector<float> tone(48000);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    const double t = static_cast<double>(i) / 48000;
    double v = 0;
    for (const auto& [hz, amplitude] : partials) v += amplitude * std::sin(2 * std::numbers::pi * hz * t);
    tone[i] = static_cast<float>(v);
  }
  return tonvel_bridge::TonvelLab::write_audio(path.string(), tone, std::span<const float>(tone), 48000, 32, true,
                                               false, true)
      .has_value();
}

// A4 at half scale with a quieter octave.
bool write_harmonic_tone(const std::filesystem::path& path) { return write_partials(path, {{440, 0.5}, {880, 0.1}}); }

// A 388 Hz tone at -26 dBFS and a partial at 8000 Hz ten times quieter: the
// spectrum's rounding noise stays below the level at which the engine takes
// a peak for a partial.
bool write_shared_peak_tone(const std::filesystem::path& path) {
  return write_partials(path, {{388, 0.05}, {8000, 0.005}});
}

}  // namespace

class HarmonicLabWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowsWaveLabMeasuresAnImportedTone() {
    Shell shell;
    DocumentWindow* w = shell.window();
    WaveLabSpace* space = open_wave_lab(w);
    QVERIFY(space != nullptr);
    QCOMPARE(space->tool_list()->item(static_cast<int>(WaveLabTool::harmonics))->text(),
             QStringLiteral("Harmonic Lab"));
    auto* view = qobject_cast<HarmonicLabView*>(pick_wave_lab_tool(space, WaveLabTool::harmonics));
    QVERIFY(view != nullptr);
    QCOMPARE(shell.settings.value("waveLabTool")->toString(), QStringLiteral("harmonics"));
    // The tool is measured from the moment its view is shown.
    QVERIFY(QTest::qWaitFor([&] { return view->lab().shown(); }, 5000));
    QCOMPARE(view->current_content(), static_cast<QWidget*>(view->empty_view()));

    tonvel_testing::TempDir dir;
    QVERIFY(write_harmonic_tone(dir / "a4.wav"));
    QVERIFY(import_into_wave_lab(shell, space, dir / "a4.wav"));
    shell.clock.advance(tonvel_ui::core::kHarmonicLabPeriod);
    QCOMPARE(shell.executor.run_all(), std::size_t{1});
    QVERIFY(QTest::qWaitFor([&] { return view->current_content() == view->result_view(); }, 60000));
    QCOMPARE(view->readouts().front()->value(), QStringLiteral("440.0 Hz \u00B7 A4"));
    QVERIFY(view->note()->full_text().contains(QStringLiteral("on 32768 samples at 48000 Hz.")));

    // Another tool discards the lab and its timer.
    QVERIFY(qobject_cast<HarmonicLabView*>(pick_wave_lab_tool(space, WaveLabTool::scope)) == nullptr);
    shell.clock.advance(tonvel_ui::core::kHarmonicLabPeriod);
    QCOMPARE(shell.executor.pending(), std::size_t{0});
  }

  // A rendered stem of a 388 Hz tone with one partial at 8000 Hz, which lies
  // in the search ranges of both harmonics 20 and 21: the table lists it
  // once, shows the harmonics with no partial as such, and the distortion
  // counts it once (a tenth of the fundamental: 10 %).
  void aStemsHarmonicTableUsesEachPeakOnce() {
    Shell shell;
    shell.settings.set_value("waveLabSource", "stem:lead");
    DocumentWindow* w = shell.window();
    QVERIFY(render_wave_lab_preview(shell, w, [](const std::string& path) { return write_shared_peak_tone(path); }));
    auto* view = qobject_cast<HarmonicLabView*>(open_wave_lab_tool(w, WaveLabTool::harmonics));
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitFor([&] { return view->lab().shown(); }, 5000));
    shell.clock.advance(tonvel_ui::core::kHarmonicLabPeriod);
    shell.executor.run_all();
    QVERIFY(QTest::qWaitFor([&] { return view->current_content() == view->result_view(); }, 60000));

    int at_8000 = 0;
    int without = 0;
    for (const auto* line : view->partial_lines()) {
      const QString text = line->full_text();
      if (text.endsWith(QStringLiteral("no partial"))) {
        ++without;
        continue;
      }
      const double hz = text.section(QStringLiteral(" Hz"), 0, 0).simplified().section(' ', 1).toDouble();
      at_8000 += std::abs(hz - 8000) < 2;
    }
    QCOMPARE(at_8000, 1);
    QVERIFY(without > 0);
    const QString thd = view->readouts()[2]->value();
    QVERIFY2(std::abs(thd.section(' ', 0, 0).toDouble() - 10) < 0.2, qPrintable(thd));
  }
};

TONVEL_QT_TEST(HarmonicLabWindowTest)
#include "harmonic_lab_window_test.moc"

// The harmonic lab's measuring over the bridge's real analysis: when it
// measures, what it keeps, and what it clears.

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <numbers>

#include "engine_window.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/wavelab/harmonic_lab_model.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using core::LabSource;

namespace {

// A long A4 on one instrument: its stem "lead" holds a steady 440 Hz tone.
const std::string kHarmonicLabPiece =
    "composition \"Tone\" {\n    instrument lead: SynthLead {\n        play A4 duration 4\n    }\n}\n";

// A signal source whose window the test sets: none, silence or a tone.
class HarmonicTestSource final : public core::LabSignalPort {
 public:
  std::optional<core::LabWindow> next;
  bool held = false;
  int asked = 0;

  std::string title() const override { return "test"; }
  bool hold() const override { return held; }
  std::optional<core::LabWindow> window(std::int64_t frames) override {
    ++asked;
    if (next) {
      next->left.resize(static_cast<std::size_t>(frames));
      next->right.resize(static_cast<std::size_t>(frames));
    }
    return next;
  }
};

// `frames` frames of a sine at `hz` (silence at amplitude 0), 44.1 kHz.
core::LabWindow harmonic_test_window(double hz, double amplitude) {
  core::LabWindow w;
  w.sample_rate = 44100;
  w.left.resize(core::kHarmonicLabFrames);
  for (std::size_t i = 0; i < w.left.size(); ++i)
    w.left[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 44100));
  w.right = w.left;
  return w;
}

double midi_of(const HarmonicLabModel& lab) {
  return tonvel_design::core::format::midi_from_hz(lab.measurement()->fundamental_hz.value_or(0), 440);
}

}  // namespace

class HarmonicLabModelTest : public QObject {
  Q_OBJECT

 private slots:
  // The stem of a compiled A4 measures as MIDI 69 over 32768 frames. A
  // running measurement skips ticks; a held source with a result is not
  // measured, one without a result is measured once; a source without a
  // window clears the result.
  void aStemOf440HzIsMeasuredOnTheTicksItAllows() {
    EngineWindow w;
    ManualExecutor analysis;
    LabSignal signal(w.model);
    signal.set_source(LabSource::stem("lead"));
    w.model.sources().set_text(kHarmonicLabPiece, "src/main.tonvel");
    QVERIFY(compile_and_wait(w.model));
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(wait_until([&] { return w.preview.stems().contains("lead"); }));
    QVERIFY(signal.window(core::kHarmonicLabFrames));

    HarmonicLabModel lab(signal, w.clock, analysis);
    QCOMPARE(analysis.pending(), std::size_t{0});
    lab.set_shown(true);
    QVERIFY(lab.busy());
    QCOMPARE(analysis.pending(), std::size_t{1});
    // Busy: the ticks pass without a second measurement.
    w.clock.advance(3 * core::kHarmonicLabPeriod);
    QCOMPARE(analysis.pending(), std::size_t{1});
    QCOMPARE(analysis.run_all(), std::size_t{1});
    QVERIFY(wait_until([&] { return !lab.busy(); }));
    QVERIFY(lab.measurement());
    QVERIFY(lab.measurement()->fundamental_hz);
    QCOMPARE(std::lround(midi_of(lab)), 69L);
    QCOMPARE(lab.frames(), core::kHarmonicLabFrames);
    QCOMPARE(lab.rate(), signal.sample_rate());
    QVERIFY(!lab.silent());

    // Held with a result: nothing is measured until the hold ends.
    signal.set_hold(true);
    w.clock.advance(core::kHarmonicLabPeriod);
    QCOMPARE(analysis.pending(), std::size_t{0});
    signal.set_hold(false);
    w.clock.advance(core::kHarmonicLabPeriod);
    QCOMPARE(analysis.pending(), std::size_t{1});
    analysis.run_all();
    QVERIFY(wait_until([&] { return !lab.busy(); }));

    // No window clears the result.
    QSignalSpy changed(&lab, &HarmonicLabModel::changed);
    signal.set_source(LabSource::stem("missing"));
    w.clock.advance(core::kHarmonicLabPeriod);
    QVERIFY(!lab.measurement());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(analysis.pending(), std::size_t{0});

    // Held without a result: measured once, then kept.
    signal.set_source(LabSource::stem("lead"));
    signal.set_hold(true);
    w.clock.advance(core::kHarmonicLabPeriod);
    QCOMPARE(analysis.run_all(), std::size_t{1});
    QVERIFY(wait_until([&] { return !lab.busy(); }));
    QVERIFY(lab.measurement());
    w.clock.advance(core::kHarmonicLabPeriod);
    QCOMPARE(analysis.pending(), std::size_t{0});

    // Hidden: no more ticks.
    signal.set_hold(false);
    lab.set_shown(false);
    w.clock.advance(core::kHarmonicLabPeriod);
    QCOMPARE(analysis.pending(), std::size_t{0});
    w.model.close();
  }

  // Silence hides the result without dropping it, and is not measured; when
  // the result lands, its rate and length are already those of its window
  // and the model is no longer busy. A result landing after the model is
  // gone is dropped.
  void silenceKeepsTheResultAndAResultLandsWhole() {
    TestWindow w;
    ManualExecutor analysis;
    HarmonicTestSource source;
    HarmonicLabModel lab(source, w.clock, analysis);
    lab.set_shown(true);
    QCOMPARE(source.asked, 1);
    QVERIFY(!lab.busy());
    QCOMPARE(lab.rate(), HarmonicLabModel::kInitialRate);

    source.next = harmonic_test_window(220, 0.5);
    w.clock.advance(core::kHarmonicLabPeriod);
    QVERIFY(lab.busy());
    bool whole = false;
    connect(&lab, &HarmonicLabModel::changed, this, [&] {
      if (lab.measurement()) whole = lab.rate() == 44100 && lab.frames() == core::kHarmonicLabFrames && !lab.busy();
    });
    analysis.run_all();
    QVERIFY(wait_until([&] { return !lab.busy(); }));
    QVERIFY(whole);
    QCOMPARE(std::lround(midi_of(lab)), 57L);

    source.next = harmonic_test_window(220, 0);
    w.clock.advance(core::kHarmonicLabPeriod);
    QVERIFY(lab.silent());
    QVERIFY(lab.measurement());
    QCOMPARE(analysis.pending(), std::size_t{0});
    source.next = harmonic_test_window(220, 0.5);
    w.clock.advance(core::kHarmonicLabPeriod);
    QVERIFY(!lab.silent());
    QCOMPARE(analysis.pending(), std::size_t{1});

    {
      HarmonicLabModel gone(source, w.clock, analysis);
      gone.set_shown(true);
    }
    QCOMPARE(analysis.run_all(), std::size_t{2});
    QVERIFY(wait_until([&] { return !lab.busy(); }));
    QVERIFY(lab.measurement());
  }
};

TONVEL_QT_TEST(HarmonicLabModelTest)
#include "harmonic_lab_model_test.moc"

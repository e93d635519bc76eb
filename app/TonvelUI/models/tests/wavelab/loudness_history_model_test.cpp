// The loudness tool's polls: over the bridge's real engine with the null
// output, records only while the window owns the engine and the lab is not
// held, keeps 600 points and empties at once on Reset; over the fakes, the
// master's figures whatever the tap records, and Reset from a window that
// does not own the engine.

#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "engine_window.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/wavelab/lab_signal.hpp"
#include "tonvel_ui/models/wavelab/loudness_history_model.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

class LoudnessHistoryModelTest : public QObject {
  Q_OBJECT

 private slots:
  void recordsTheEnginesMasterOnlyForItsOwner() {
    EngineWindow w;
    LabSignal signal(w.model);
    LoudnessHistoryModel loudness(signal, w.service, w.clock);
    QSignalSpy polled(&loudness, &LoudnessHistoryModel::polled);
    QSignalSpy changed(&loudness, &LoudnessHistoryModel::changed);
    const auto poll_once = [&] { w.clock.advance(core::kLoudnessPollSeconds); };

    // No window holds the engine: the timer runs, nothing is recorded.
    poll_once();
    QCOMPARE(polled.count(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!loudness.in_engine());
    QVERIFY(loudness.history().momentary.empty());
    QVERIFY(std::isinf(loudness.latest().lufs_integrated));

    bool played = false;
    w.model.transport().play([&] { played = true; });
    QVERIFY(wait_until([&] { return played; }));
    QVERIFY(loudness.in_engine());
    // The master's meter measures once the engine has made enough audio.
    QVERIFY(wait_until([&] {
      poll_once();
      const double m = loudness.latest().lufs_momentary;
      return std::isfinite(m) && m > -200 && loudness.latest().callbacks > 20;
    }));
    QVERIFY(!loudness.history().momentary.empty());
    QCOMPARE(loudness.history().momentary.back(), loudness.latest().lufs_momentary);
    QCOMPARE(loudness.history().short_term.back(), loudness.latest().lufs_short_term);

    // Reset empties the chart at once and restarts the engine's statistics;
    // the figures stay until the next poll.
    const auto before = loudness.latest();
    loudness.reset();
    QVERIFY(loudness.history().momentary.empty());
    QVERIFY(loudness.history().short_term.empty());
    QCOMPARE(loudness.latest(), before);
    QVERIFY(w.service.engine().statistics().callbacks < before.callbacks);

    // 601 polls keep the newest 600.
    for (int i = 0; i < 601; ++i) poll_once();
    QCOMPARE(loudness.history().momentary.size(), core::kLoudnessHistoryPoints);
    QCOMPARE(loudness.history().short_term.size(), core::kLoudnessHistoryPoints);

    // Held, the history and the figures freeze; released, they resume.
    signal.set_hold(true);
    const int recorded = static_cast<int>(changed.count());
    const auto held = loudness.latest();
    poll_once();
    QCOMPARE(changed.count(), recorded);
    QCOMPARE(loudness.latest(), held);
    signal.set_hold(false);
    poll_once();
    QCOMPARE(changed.count(), recorded + 1);

    // Let go of the engine: the timer keeps running, the history stops.
    w.service.lender().forget(w.model.transport());
    const int polls = static_cast<int>(polled.count());
    poll_once();
    QCOMPARE(polled.count(), polls + 1);
    QCOMPARE(changed.count(), recorded + 1);
    w.model.close();
  }

  // The figures are the engine's master meter, even while the tap records
  // a silent track; and Reset resets the shared engine from a window that
  // does not hold it.
  void readsTheMasterWhateverTheTapAndResetsTheSharedEngine() {
    TestWindow w;
    QVERIFY(compile_with(w, compiled(), true));
    LabSignal signal(w.model);
    signal.set_source(core::LabSource::track(1));
    FakeEngine& engine = w.audio.engine_record;
    engine.tap_left.assign(4096, 0.0f);
    engine.tap_right.assign(4096, 0.0f);
    engine.statistics_record.lufs_momentary = -14.5;
    engine.statistics_record.lufs_short_term = -15.5;
    engine.statistics_record.lufs_integrated = -16;
    LoudnessHistoryModel loudness(signal, w.audio, w.clock);
    w.clock.advance(core::kLoudnessPollSeconds);
    QCOMPARE(loudness.history().momentary, std::vector<double>{-14.5});
    QCOMPARE(loudness.history().short_term, std::vector<double>{-15.5});
    QCOMPARE(loudness.latest(), engine.statistics_record);

    // Another window takes the engine: this one stops recording, and its
    // Reset still reaches the engine.
    TestWindow other(w);
    w.audio.lender().borrow(other.model.transport());
    w.clock.advance(core::kLoudnessPollSeconds);
    QCOMPARE(loudness.history().momentary.size(), std::size_t{1});
    QVERIFY(!engine.called("reset statistics"));
    loudness.reset();
    QVERIFY(engine.called("reset statistics"));
    QVERIFY(loudness.history().momentary.empty());
  }
};

TONVEL_QT_TEST(LoudnessHistoryModelTest)
#include "loudness_history_model_test.moc"

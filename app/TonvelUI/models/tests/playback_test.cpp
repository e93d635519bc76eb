/*
 * Tests the transport side of DocumentModel: play, pause, stop, seek, restarting after the end,
 * meter decay, engine ownership between two models, engine replacement and audition. Each slot
 * builds its own TestWindow, which unpacks into the document, a FakeAudio, a ManualScheduler clock
 * and the model. Ticks happen only when a test advances the clock, so meter and transport updates
 * are deterministic. FakeAudio logs every engine command as a string in engine_record, which the
 * tests search or compare, and counts loads.
 */
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

// Reports whether play's completion callback ran before wait_until gave up, not whether playback
// began: aStopDuringPlaysWaitWins shows the callback also runs when a stop wins.
bool play_and_wait(DocumentModel& model) {
  bool done = false;
  model.play([&] { done = true; });
  return wait_until([&] { return done; });
}

}  // namespace

// Every slot owns its window, so no engine, clock or meter state carries from one test to the
// next.
class PlaybackTest : public QObject {
  Q_OBJECT

 private slots:
  void playCompilesLoadsOnceAndStarts() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    QVERIFY(play_and_wait(model));
    QVERIFY(model.is_playing());
    QVERIFY(model.run_state() == RunState::playing());
    QCOMPARE(audio.loads, 1);
    QCOMPARE(audio.ensure_calls, 1);
    // After the first play the loaded program is the one just compiled; the second play below
    // relies on this to skip compiling and loading.
    QCOMPARE(model.loaded_revision(), model.compiled_revision());
    QCOMPARE(audio.engine_record.calls.back(), std::string("play"));
    QVERIFY(audio.engine_record.called("metronome 0 -12.000000 0"));
    QVERIFY(model.ticker_running());
    model.pause();
    QVERIFY(!model.is_playing());
    QVERIFY(model.run_state() == RunState::ready());
    // Playing again after a pause neither compiles nor loads.
    QVERIFY(play_and_wait(model));
    QCOMPARE(audio.loads, 1);
  }

  // The stop is issued before play's asynchronous work has finished. The play callback still runs,
  // but play never reaches the engine and the ticker is not started.
  void aStopDuringPlaysWaitWins() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    bool done = false;
    model.play([&] { done = true; });
    model.stop();
    QVERIFY(wait_until([&] { return done; }));
    QVERIFY(!model.is_playing());
    QVERIFY(!audio.engine_record.called("play"));
    QVERIFY(!model.ticker_running());
  }

  void stopAndSeekMoveThePosition() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    // A negative position clamps to 0. The model has not played yet, so it does not own the engine
    // and sends no seek.
    model.seek(-3);
    QCOMPARE(model.position(), 0.0);
    QVERIFY(audio.engine_record.calls.empty());  // not the owner
    QVERIFY(play_and_wait(model));
    // With a loop from 4.5 to 6.0 set, stop returns the position to the loop start, 4.5, rather
    // than to 0.
    model.set_loop(true, 4.5, 6.0);
    model.stop();
    QCOMPARE(model.position(), 4.5);
    QVERIFY(audio.engine_record.called("all off"));
    // A NaN position is sent to the engine as a seek to 0.
    model.seek(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(audio.engine_record.calls.back(), std::string("seek 0.000000"));
  }

  void playAfterTheEndRestartsFromTheTop() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    QVERIFY(play_and_wait(model));
    const double end = model.timeline()->duration_sec;
    // The fake engine reports a position 0.02 s past the timeline's end with its transport
    // stopped. One tick reads that state, so the model stops playing and keeps the reported
    // position.
    audio.engine_record.at = end + 0.02;
    audio.engine_record.transport = TransportState::stopped;
    clock.advance(DocumentModel::kTickInterval);
    QVERIFY(!model.is_playing());
    QCOMPARE(model.position(), end + 0.02);
    audio.engine_record.calls.clear();
    QVERIFY(play_and_wait(model));
    // Starting from past the end first seeks to 0, then plays; clearing the log above leaves
    // exactly these two commands.
    QCOMPARE(audio.engine_record.calls, (std::vector<std::string>{"seek 0.000000", "play"}));
  }

  void metersFallAndHoldThenTheTickerStops() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    QVERIFY(play_and_wait(model));
    const StripID strip = StripID::master();
    // A master reading with full peaks of 1.0 on both sides; one tick copies it into the model's
    // meters.
    audio.engine_record.readings = {{strip, 1.0f, 1.0f, 0.5f, 0.5f}};
    clock.advance(DocumentModel::kTickInterval);
    QCOMPARE(model.meters().at(strip).peakLeft, 1.0);
    model.stop();
    audio.engine_record.readings = {{strip, 0, 0, 0, 0}};
    // One second of ticks after the stop: 26 dB down, the hold still held.
    clock.advance(30 * DocumentModel::kTickInterval);
    QVERIFY(model.ticker_running());
    // 30 ticks make one second, and the peak has fallen 26 dB: 10^(-26/20) ≈ 0.0501 of full scale.
    QVERIFY(std::abs(model.meters().at(strip).peakLeft - std::pow(10.0, -26.0 / 20.0)) < 1e-9);
    QCOMPARE(model.meters().at(strip).holdLeft, 1.0);
    // The ticker runs on until the meters are silent, then stops itself.
    clock.advance(2.5);
    QVERIFY(model.ticker_running());
    clock.advance(1.0);
    QVERIFY(!model.ticker_running());
    QVERIFY(model.meters().at(strip).silent());
    QVERIFY(model.meters().at(strip).holdLeft < 0.1);
  }

  // Two models share one FakeAudio and one clock, as two windows share one engine.
  void aSecondWindowTakesTheEngine() {
    TonvelDocument doc_a;
    TonvelDocument doc_b;
    FakeAudio audio;
    ManualScheduler clock;
    DocumentModel a(doc_a, audio, clock);
    DocumentModel b(doc_b, audio, clock);
    QVERIFY(play_and_wait(a));
    audio.engine_record.readings = {{StripID::master(), 0.5f, 0.5f, 0, 0}};
    clock.advance(DocumentModel::kTickInterval);
    QVERIFY(!a.meters().empty());
    // When b plays it takes the engine from a. a is stopped, its meters are cleared, its ticker
    // halts, and its loaded revision is reset to -1, so a must load again before it plays.
    QVERIFY(play_and_wait(b));
    QCOMPARE(audio.owner(), &b);
    QVERIFY(!a.is_playing());
    QVERIFY(a.meters().empty());
    QVERIFY(!a.ticker_running());
    QCOMPARE(a.loaded_revision(), std::int64_t{-1});
    // Closing the window that is not the owner leaves the engine alone.
    audio.engine_record.calls.clear();
    a.close();
    QVERIFY(audio.engine_record.calls.empty());
    b.close();
    // Closing the owner releases the engine, leaving it with no owner.
    QCOMPARE(audio.owner(), nullptr);
  }

  void anEngineReplacementReloadsAndRestartsOrReportsFailure() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    QVERIFY(play_and_wait(model));
    audio.engine_record.calls.clear();
    bool done = false;
    // Replacing the engine while playing loads the program again (a second load) and resumes with
    // play.
    model.engine_was_replaced([&] { done = true; });
    QVERIFY(wait_until([&] { return done; }));
    QCOMPARE(audio.loads, 2);
    QCOMPARE(audio.engine_record.calls.back(), std::string("play"));

    // With loading set to fail, the replacement neither plays nor keeps playing. The run state
    // turns failed, and last_error carries the loader's text unchanged.
    audio.load_failure = "The program could not be prepared.";
    audio.engine_record.calls.clear();
    done = false;
    model.engine_was_replaced([&] { done = true; });
    QVERIFY(wait_until([&] { return done; }));
    QVERIFY(!audio.engine_record.called("play"));
    QVERIFY(!model.is_playing());
    QVERIFY(model.run_state() == RunState::failed());
    QCOMPARE(model.last_error(), std::optional<std::string>("The program could not be prepared."));
  }

  void auditionTakesTheEngineAndPlaysANote() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    std::optional<std::optional<std::uint64_t>> id;
    // Before any compile, audition answers at once, synchronously, with an empty id: an outer
    // optional holding an empty inner one.
    model.audition(0, 60, 0.8, [&](std::optional<std::uint64_t> answer) { id = answer; });
    QCOMPARE(id, std::optional<std::optional<std::uint64_t>>(std::optional<std::uint64_t>()));
    QVERIFY(compile_and_wait(model));
    id.reset();
    // After a compile, the id arrives asynchronously. The engine gets a note-on for channel 0 with
    // the pitch and velocity written to six decimals, and the note does not start the transport.
    model.audition(0, 60.5, 0.8, [&](std::optional<std::uint64_t> answer) { id = answer; });
    QVERIFY(wait_until([&] { return id.has_value(); }));
    QVERIFY(id->has_value());
    QVERIFY(audio.engine_record.called("on 0 60.500000 0.800000"));
    QVERIFY(!model.is_playing());
    // The note is ended by the id the audition returned, which appears in the engine's off
    // command.
    model.end_audition(0, **id);
    QVERIFY(audio.engine_record.called("off 0 " + std::to_string(**id)));
  }
};

TONVEL_QT_TEST(PlaybackTest)
#include "playback_test.moc"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

// Presses play in a window whose timeline is stale: answers the compile and
// the load it waits for.
void play_fresh(TestWindow& w) {
  bool done = false;
  w.model.transport().play([&] { done = true; });
  if (!w.compiler->answer_compile(compiled())) return;
  w.compiler->answer_load();
  QVERIFY(done);
}

}  // namespace

class TransportTest : public QObject {
  Q_OBJECT

 private slots:
  void playCompilesLoadsOnceAndStarts() {
    TestWindow w;
    Transport& t = w.model.transport();
    play_fresh(w);
    QVERIFY(t.is_playing());
    QVERIFY(w.cycle().run_state() == RunState::playing());
    QCOMPARE(w.compiler->count("load"), std::size_t{1});
    QCOMPARE(w.audio.ensure_calls, 1);
    QCOMPARE(t.loaded_revision(), w.cycle().compiled_revision());
    QCOMPARE(w.audio.engine_record.calls.back(), std::string("play"));
    QVERIFY(w.audio.engine_record.called("metronome 0 -12.000000 0"));
    QVERIFY(t.ticker_running());
    t.pause();
    QVERIFY(!t.is_playing());
    QVERIFY(w.cycle().run_state() == RunState::ready());
    // Playing again after a pause neither compiles nor loads, and answers
    // at once.
    bool done = false;
    t.play([&] { done = true; });
    QVERIFY(done);
    QCOMPARE(w.compiler->count("compile"), std::size_t{1});
    QCOMPARE(w.compiler->count("load"), std::size_t{1});
  }

  void aStopDuringPlaysWaitWins() {
    for (bool during_load : {false, true}) {
      TestWindow w;
      bool done = false;
      w.model.transport().play([&] { done = true; });
      if (!during_load) w.model.transport().stop();
      QVERIFY(w.compiler->answer_compile(compiled()));
      if (during_load) {
        w.model.transport().pause();
        QVERIFY(w.compiler->answer_load());
      }
      QVERIFY(done);
      QVERIFY(!w.model.transport().is_playing());
      QVERIFY(!w.audio.engine_record.called("play"));
      QVERIFY(!w.model.transport().ticker_running());
    }
  }

  void aFailedLoadReportsAndLeavesTheTransport() {
    TestWindow w;
    w.model.transport().play();
    QVERIFY(w.compiler->answer_compile(compiled()));
    QVERIFY(w.compiler->load_failure("The program could not be prepared."));
    QVERIFY(!w.model.transport().is_playing());
    QVERIFY(w.cycle().run_state() == RunState::failed());
    QCOMPARE(w.cycle().last_error(), std::optional<std::string>("The program could not be prepared."));
    QVERIFY(!w.audio.engine_record.called("play"));
  }

  void stopAndSeekMoveThePosition() {
    TestWindow w;
    Transport& t = w.model.transport();
    t.seek(-3);
    QCOMPARE(t.position(), 0.0);
    QVERIFY(w.audio.engine_record.calls.empty());  // not the owner
    play_fresh(w);
    w.model.studio_edits().set_loop(true, 4.5, 6.0);
    t.stop();
    QCOMPARE(t.position(), 4.5);
    QVERIFY(w.audio.engine_record.called("all off"));
    t.seek(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(w.audio.engine_record.calls.back(), std::string("seek 0.000000"));
  }

  void playAfterTheEndRestartsFromTheTopUnlessLooping() {
    for (bool loop : {false, true}) {
      TestWindow w;
      Transport& t = w.model.transport();
      if (loop) w.model.studio_edits().set_loop(true, 1.0, 2.0);
      play_fresh(w);
      const double end = w.cycle().timeline()->duration_sec;
      w.audio.engine_record.at = end + 0.02;
      w.audio.engine_record.transport = TransportState::stopped;
      w.clock.advance(Transport::kTickInterval);
      QVERIFY(!t.is_playing());
      QCOMPARE(t.position(), end + 0.02);
      w.audio.engine_record.calls.clear();
      t.play();
      const auto expected =
          loop ? std::vector<std::string>{"play"} : std::vector<std::string>{"seek 0.000000", "play"};
      QCOMPARE(w.audio.engine_record.calls, expected);
    }
  }

  // Without a loop the transport stops once the piece is over and its tail
  // has been silent for a quarter second (as a render of it ends), and the
  // next play starts from the top; with a loop it plays on. A loop whose
  // range is empty is no loop.
  void playbackStopsAtTheEndOfThePieceUnlessLooping() {
    // `passed`: a loop whose end playback has already passed (Cycle turned
    // on after a stop at the end) never brings it back.
    enum class Loop { off, on, empty, passed };
    for (Loop loop : {Loop::off, Loop::on, Loop::empty, Loop::passed}) {
      TestWindow w;
      Transport& t = w.model.transport();
      if (loop == Loop::on) w.model.studio_edits().set_loop(true, 1.0, 1000.0);
      if (loop == Loop::passed) w.model.studio_edits().set_loop(true, 1.0, 2.0);
      // As a stored studio file may hold it.
      if (loop == Loop::empty) {
        w.project().edit_studio([](tonvel_project::StudioState& s) {
          s.loop_enabled = true;
          s.loop_start = 2.0;
          s.loop_end = 2.0;
        });
      }
      play_fresh(w);
      const double end = w.cycle().timeline()->duration_sec;
      FakeEngine& engine = w.audio.engine_record;
      const auto tick_at = [&](double at, float master_peak) {
        engine.at = at;
        engine.readings = {{StripID{tonvel_bridge::StripKind::track, 0}, 0.5f, 0.5f, 0, 0},
                           {StripID::master(), master_peak, master_peak, 0, 0}};
        w.clock.advance(Transport::kTickInterval);
      };
      tick_at(end - 0.5, 0.5f);
      tick_at(end + 0.125, 0.5f);  // the tail sounds
      tick_at(end + 0.25, 0.0f);   // silent since end + 0.125
      QVERIFY(t.is_playing());
      engine.calls.clear();
      tick_at(end + 0.375, 0.0f);  // a quarter second of silence
      if (loop == Loop::on) {
        QVERIFY(t.is_playing());
        QVERIFY(engine.calls.empty());
        continue;
      }
      QVERIFY(!t.is_playing());
      QCOMPARE(engine.calls, std::vector<std::string>{"pause"});
      QVERIFY(w.cycle().run_state() == RunState::ready());
      QCOMPARE(t.position(), end + 0.375);
      if (loop == Loop::passed) continue;
      engine.calls.clear();
      t.play();
      QCOMPARE(engine.calls, (std::vector<std::string>{"seek 0.000000", "play"}));
    }
  }

  void metersFallAndHoldThenTheTickerStops() {
    TestWindow w;
    Transport& t = w.model.transport();
    play_fresh(w);
    const StripID strip = StripID::master();
    w.audio.engine_record.readings = {{strip, 1.0f, 1.0f, 0.5f, 0.5f}};
    w.clock.advance(Transport::kTickInterval);
    QCOMPARE(t.meters().at(strip).peakLeft, 1.0);
    t.stop();
    w.audio.engine_record.readings = {{strip, 0, 0, 0, 0}};
    // One second of ticks after the stop: 26 dB down, the hold still held.
    w.clock.advance(30 * Transport::kTickInterval);
    QVERIFY(t.ticker_running());
    QVERIFY(std::abs(t.meters().at(strip).peakLeft - std::pow(10.0, -26.0 / 20.0)) < 1e-9);
    QCOMPARE(t.meters().at(strip).holdLeft, 1.0);
    // The ticker runs on until the meters are silent, then stops itself.
    w.clock.advance(2.5);
    QVERIFY(t.ticker_running());
    w.clock.advance(1.0);
    QVERIFY(!t.ticker_running());
    QVERIFY(t.meters().at(strip).silent());
  }

  void statisticsAreReadEveryTenthTick() {
    TestWindow w;
    play_fresh(w);
    QSignalSpy reads(&w.model.transport(), &Transport::engineStatsChanged);
    w.clock.advance(Transport::kTickInterval);
    QCOMPARE(reads.count(), 1);
    w.clock.advance(9 * Transport::kTickInterval);
    QCOMPARE(reads.count(), 1);
    w.clock.advance(Transport::kTickInterval);
    QCOMPARE(reads.count(), 2);
  }

  void aSecondWindowTakesTheEngine() {
    TestWindow a;
    TestWindow b(a);
    play_fresh(a);
    a.audio.engine_record.readings = {{StripID::master(), 0.5f, 0.5f, 0, 0}};
    a.clock.advance(Transport::kTickInterval);
    QVERIFY(!a.model.transport().meters().empty());
    play_fresh(b);
    QCOMPARE(a.audio.lender().window(), &b.model);
    QVERIFY(!a.model.transport().is_playing());
    QVERIFY(a.model.transport().meters().empty());
    QVERIFY(!a.model.transport().ticker_running());
    QCOMPARE(a.model.transport().loaded_revision(), std::int64_t{-1});
    // Closing the window that is not the owner leaves the engine alone.
    a.audio.engine_record.calls.clear();
    a.model.close();
    QVERIFY(a.audio.engine_record.calls.empty());
    b.model.close();
    QCOMPARE(a.audio.lender().window(), nullptr);
    QCOMPARE(a.audio.engine_record.calls, (std::vector<std::string>{"stop", "all off"}));
  }

  // A borrower of the window (the instrument lab's live session) takes the
  // engine from the transport through the lender: playback stops, the
  // program is no longer there, the window still plays the engine. Given
  // back, the transport holds it again and loads its program anew.
  void aBorrowerOfTheWindowTakesTheEngineAndGivesItBack() {
    TestWindow w;
    Transport& t = w.model.transport();
    play_fresh(w);
    w.audio.engine_record.calls.clear();
    FakeEngineHolder lab(w.audio.lender(), &w.model);
    w.audio.lender().borrow(lab);
    QCOMPARE(w.audio.engine_record.calls, (std::vector<std::string>{"stop"}));
    QVERIFY(!t.is_playing());
    QVERIFY(!t.owns_engine());
    QVERIFY(w.cycle().run_state() == RunState::ready());
    QCOMPARE(t.loaded_revision(), std::int64_t{-1});
    QCOMPARE(w.audio.lender().window(), &w.model);
    // A stop while the engine is lent out touches nothing.
    t.stop();
    QCOMPARE(w.audio.engine_record.calls, (std::vector<std::string>{"stop"}));

    const std::size_t compiles = w.compiler->count("compile");
    w.audio.lender().give_back(lab);
    QVERIFY(t.owns_engine());
    QCOMPARE(w.compiler->count("compile"), compiles + 1);
    QVERIFY(w.compiler->answer_compile(compiled()));
    QVERIFY(w.compiler->answer_load());
    QCOMPARE(t.loaded_revision(), w.cycle().compiled_revision());
    QVERIFY(lab.heard.empty());
    // A second give-back, or one by a holder without the engine, does nothing.
    w.audio.lender().give_back(lab);
    QVERIFY(t.owns_engine());
  }

  // A borrower that took the engine from another window's transport gives
  // it back to nobody: that window is not made to load its program again.
  void aBorrowerOfAnotherWindowGivesTheEngineBackToNobody() {
    TestWindow a;
    play_fresh(a);
    FakeEngineHolder elsewhere(a.audio.lender());
    a.audio.lender().borrow(elsewhere);
    QVERIFY(!a.model.transport().ticker_running());
    const std::size_t compiles = a.compiler->count("compile");
    a.audio.lender().give_back(elsewhere);
    QCOMPARE(a.audio.lender().holder(), nullptr);
    QCOMPARE(a.compiler->count("compile"), compiles);
    // The window takes it again with its next load; the borrower hears so.
    a.audio.lender().borrow(elsewhere);
    a.model.transport().play();
    QVERIFY(a.compiler->answer_load());
    QVERIFY(a.model.transport().owns_engine());
    QCOMPARE(elsewhere.heard, std::vector<std::string>{"taken"});
  }

  void anEngineReplacementReloadsAndRestartsOrReportsFailure() {
    TestWindow w;
    Transport& t = w.model.transport();
    play_fresh(w);
    w.audio.engine_record.calls.clear();
    // The host rebuilt the engine: the lender tells its holder.
    w.audio.lender().replaced();
    QVERIFY(w.compiler->answer_load());
    QCOMPARE(w.audio.engine_record.calls.back(), std::string("play"));

    w.audio.engine_record.calls.clear();
    w.audio.lender().replaced();
    QVERIFY(w.compiler->load_failure("The program could not be prepared."));
    QVERIFY(!w.audio.engine_record.called("play"));
    QVERIFY(!t.is_playing());
    QVERIFY(w.cycle().run_state() == RunState::failed());
    QCOMPARE(w.cycle().last_error(), std::optional<std::string>("The program could not be prepared."));
  }
};

TONVEL_QT_TEST(TransportTest)
#include "transport_test.moc"

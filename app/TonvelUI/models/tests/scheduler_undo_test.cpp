/*
 * Tests a scheduler whose time moves only when `advance` is called, and an undo manager. Timers
 * fire in the order they are due, and a repeating timer fires once per interval covered. A reset
 * handle stops its timer, and a timer set from a callback still waits its own delay. An undo
 * handler that registers a step while undoing fills the redo stack, and steps can be removed by
 * owner.
 */
#include <QTest>
#include <functional>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"

using namespace tonvel_ui::models;

class SchedulerAndUndoTest : public QObject {
  Q_OBJECT

 private slots:
  // Traced with ticks every 1/30 s: by 0.25, seven ticks and "early" have fired, and "dropped"
  // never will. At 0.3, ticks eight and nine fire, the ninth at 0.3 itself, along with "late".
  // Once the ticker is reset, a further second adds nothing.
  void manualTimersFireInTimeOrderAndStopWithTheirHandle() {
    ManualScheduler clock;
    std::vector<std::string> fired;
    TimerHandle late = clock.after(0.3, [&] { fired.push_back("late"); });
    TimerHandle early = clock.after(0.1, [&] { fired.push_back("early"); });
    int ticks = 0;
    TimerHandle ticker = clock.every(1.0 / 30.0, [&] { ++ticks; });
    TimerHandle dropped = clock.after(0.2, [&] { fired.push_back("dropped"); });
    dropped.reset();
    clock.advance(0.25);
    QCOMPARE(fired, (std::vector<std::string>{"early"}));
    QCOMPARE(ticks, 7);
    clock.advance(0.05);
    QCOMPARE(fired, (std::vector<std::string>{"early", "late"}));
    ticker.reset();
    clock.advance(1);
    QCOMPARE(ticks, 9);
    QVERIFY(std::abs(clock.now() - 1.3) < 1e-12);
  }

  void aTimerSetFromACallbackRunsAtItsOwnTime() {
    ManualScheduler clock;
    double fired_at = -1;
    TimerHandle second;
    // The inner timer is set at 0.1 and fires at 0.2, still within the single advance of 1.
    TimerHandle first = clock.after(0.1, [&] { second = clock.after(0.1, [&] { fired_at = clock.now(); }); });
    clock.advance(1);
    QVERIFY(std::abs(fired_at - 0.2) < 1e-12);
  }

  // Steps of 0.1 s add up to a hair under 1 s; the timer due at 1 s still
  // fires on the tenth step, and the clock does not fall back under the time
  // it fired at, so what the timer ended is seen to end after its start.
  void aTimerDueWithinTheToleranceFiresAndTimeNeverGoesBack() {
    ManualScheduler clock;
    double fired_at = -1;
    TimerHandle timer = clock.after(1.0, [&] { fired_at = clock.now(); });
    for (int step = 0; step < 9; ++step) clock.advance(0.1);
    QCOMPARE(fired_at, -1.0);
    clock.advance(0.1);
    // The callback reads exactly 1.0, the due time, not the summed steps.
    QCOMPARE(fired_at, 1.0);
    QVERIFY(clock.now() >= 1.0);
  }

  // Each call to `set` registers its own reverse. While an undo runs, that registration goes to
  // redo, so one handler serves both directions. Traced: 0→1→2, undo to 1, redo to 2, two undos to
  // 0, redo to 1.
  void undoAndRedoAlternateThroughOneHandler() {
    UndoManager undo;
    int value = 0;
    std::function<void(int)> set = [&](int v) {
      const int old = value;
      value = v;
      undo.register_undo([&set, old] { set(old); });
      undo.set_action_name("Set");
    };
    set(1);
    set(2);
    QCOMPARE(undo.undo_action_name(), QString("Set"));
    undo.undo();
    QCOMPARE(value, 1);
    QVERIFY(undo.can_redo());
    QCOMPARE(undo.redo_action_name(), QString("Set"));
    undo.redo();
    QCOMPARE(value, 2);
    undo.undo();
    undo.undo();
    QCOMPARE(value, 0);
    QVERIFY(!undo.can_undo());
    undo.redo();
    QCOMPARE(value, 1);
    // A new step clears what could be redone.
    set(5);
    QVERIFY(!undo.can_redo());
  }

  // The first undo runs "typing 2", which re-registers it into redo. Removing `&editor`'s steps
  // drops that redo and "typing 1". The two model steps then undo in reverse order.
  void anOwnersStepsGoTogetherAndTheRestKeepTheirOrder() {
    UndoManager undo;
    std::vector<std::string> ran;
    int editor = 0;
    // Each step registers its own reverse, so undone steps wait in redo.
    std::function<void(std::string, const void*)> step = [&](std::string name, const void* owner) {
      undo.register_undo([&, name, owner] { ran.push_back(name); step(name, owner); }, owner);
    };
    step("model 1", nullptr);
    step("typing 1", &editor);
    step("model 2", nullptr);
    step("typing 2", &editor);
    undo.undo();
    QVERIFY(undo.can_redo());
    undo.remove_steps(&editor);
    QVERIFY(!undo.can_redo());
    undo.undo();
    undo.undo();
    QVERIFY(!undo.can_undo());
    QCOMPARE(ran, (std::vector<std::string>{"typing 2", "model 2", "model 1"}));
  }

  void aHandlerThatRegistersNothingLeavesNoRedo() {
    UndoManager undo;
    int value = 1;
    // This handler registers nothing, so the undo leaves both stacks empty.
    undo.register_undo([&] { value = 0; });
    undo.set_action_name("Fix");
    undo.undo();
    QCOMPARE(value, 0);
    QVERIFY(!undo.can_redo());
    QVERIFY(!undo.can_undo());
  }
};

TONVEL_QT_TEST(SchedulerAndUndoTest)
#include "scheduler_undo_test.moc"

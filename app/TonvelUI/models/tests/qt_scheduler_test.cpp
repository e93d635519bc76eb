#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/qt_scheduler.hpp"

using namespace tonvel_ui::models;

class QtSchedulerTest : public QObject {
  Q_OBJECT

 private slots:
  // A debounce drops its own handle when it fires, and a ticker stops
  // itself from its callback: neither may destroy the timer under Qt.
  void aTimerMayBeDroppedFromItsOwnCallback() {
    QtScheduler scheduler;
    TimerHandle shot;
    bool fired = false;
    shot = scheduler.after(0, [&] {
      TimerHandle spent = std::move(shot);
      fired = true;
    });
    int ticks = 0;
    TimerHandle ticker;
    ticker = scheduler.every(0, [&] {
      if (++ticks == 3) ticker.reset();
    });
    QTRY_VERIFY(fired && ticks == 3);
    QCoreApplication::processEvents();
    QCOMPARE(ticks, 3);
    QVERIFY(scheduler.now() > 0);
  }
};

TONVEL_QT_TEST(QtSchedulerTest)
#include "qt_scheduler_test.moc"

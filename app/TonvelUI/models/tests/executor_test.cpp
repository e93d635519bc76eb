#include <QTest>
#include <QThread>
#include <chrono>
#include <future>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"

using namespace tonvel_ui::models;

class ExecutorTest : public QObject {
  Q_OBJECT

 private slots:
  // Work waits until the test runs it, in order; what it posts joins the
  // end of the queue rather than running inside it.
  void manualExecutorRunsWhenTold() {
    ManualExecutor executor;
    std::vector<int> ran;
    executor.post([&] {
      ran.push_back(1);
      executor.post([&] { ran.push_back(3); });
    });
    executor.post([&] { ran.push_back(2); });
    QVERIFY(ran.empty());
    QCOMPARE(executor.pending(), std::size_t{2});
    QVERIFY(executor.run_next());
    QCOMPARE(ran, (std::vector<int>{1}));
    QCOMPARE(executor.pending(), std::size_t{2});
    QCOMPARE(executor.run_all(), std::size_t{2});
    QCOMPARE(ran, (std::vector<int>{1, 2, 3}));
    QVERIFY(!executor.run_next());
  }

  // The pool runs work off the calling thread, and its end waits for work
  // already running.
  void threadPoolRunsElsewhereAndDrains() {
    std::promise<Qt::HANDLE> ran_on;
    auto ran_on_future = ran_on.get_future();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool finished = false;
    {
      ThreadPoolExecutor executor(1);
      executor.post([&] {
        ran_on.set_value(QThread::currentThreadId());
        released.wait();
        finished = true;
      });
      QCOMPARE(ran_on_future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
      QVERIFY(ran_on_future.get() != QThread::currentThreadId());
      release.set_value();
    }
    QVERIFY(finished);
  }
};

TONVEL_QT_TEST(ExecutorTest)
#include "executor_test.moc"

/*
 * Shows a bare MainWindow, waits until the platform exposes it, checks its object name and title,
 * then closes it and checks that it is no longer visible.
 */
#include <QSignalSpy>
#include <QTest>

#include "zuph/main_window.hpp"

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsAndClosesAsAPersonWould() {
    zuph::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.objectName(), QString("documentWindow"));
    QCOMPARE(window.windowTitle(), QString("ZUPH Tonvel"));
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

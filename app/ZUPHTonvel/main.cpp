// ZUPHTonvel: the desktop application.
//
// `--quit-after-launch` shows the window and quits as soon as the event loop
// has run once; the smoke test uses it to prove that the program starts and
// ends cleanly on a display.

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "zuph/main_window.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZUPH Tonvel");

  zuph::MainWindow window;
  window.show();

  if (QApplication::arguments().contains("--quit-after-launch")) {
    QTimer::singleShot(0, &app, &QApplication::quit);
  }
  return QApplication::exec();
}

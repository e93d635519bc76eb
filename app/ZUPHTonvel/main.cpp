// ZUPHTonvel: the desktop application.
//
// `--quit-after-launch` shows the windows and quits as soon as the event
// loop has run once; the smoke test uses it to prove that the program
// starts and ends cleanly on a display.

#include <QApplication>
#include <QTimer>

#include "zuph/ZUPHTonvelApp.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ZUPH Tonvel");
  int status = 0;
  {
    zuph::ZUPHApp shell(app);
    if (const int refused = shell.start(); refused != 0) return refused;
    if (QApplication::arguments().contains("--quit-after-launch")) {
      QTimer::singleShot(0, &app, &QApplication::quit);
    }
    status = QApplication::exec();
  }
  return status;
}

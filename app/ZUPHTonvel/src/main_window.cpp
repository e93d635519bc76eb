/*
 * Plain main window titled ZUPH Tonvel, sized 1200 by 800.
 */
#include "zuph/main_window.hpp"

namespace zuph {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("documentWindow");
  setWindowTitle("ZUPH Tonvel");
  resize(1200, 800);
}

}  // namespace zuph

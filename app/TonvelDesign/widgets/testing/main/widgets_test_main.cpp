// The main of the test binaries whose classes drive widgets: each class
// runs in its own process under a QApplication at a fixed 96 dpi, so that
// pictures and sizes do not depend on the machine.

#include <QApplication>

#include "tonvel_design/testing/qt_test_runner.hpp"

int main(int argc, char** argv) {
  return tonvel_design::qt_testing::run_qt_test_binary(
      argc, argv, [](int child_argc, char** child_argv, const std::function<int(int, char**)>& run) {
        QApplication::setAttribute(Qt::AA_Use96Dpi, true);
        QApplication app(child_argc, child_argv);
        return run(child_argc, child_argv);
      });
}

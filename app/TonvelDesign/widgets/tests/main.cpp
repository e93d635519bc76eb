// Runs every registered QtTest class; the exit code counts the failures.

#include <QApplication>

#include "qt_test_registry.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  int failures = 0;
  for (const auto& run : tonvel_design::widgets::test_support::qt_tests()) failures += run(argc, argv);
  return failures;
}

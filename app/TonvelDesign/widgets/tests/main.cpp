// Runs every registered QtTest class; the exit code counts the failures.

#include <QApplication>

#include "qt_test_registry.hpp"

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_Use96Dpi, true);
  QApplication app(argc, argv);
  int failures = 0;
  for (const auto& run : tonvel_design::widgets::test_support::qt_tests()) failures += run(argc, argv);
  return failures;
}

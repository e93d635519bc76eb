// Runs every registered QtTest class of the models under QCoreApplication;
// the exit code counts the failures.

#include <QCoreApplication>

#include "qt_test_registry.hpp"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int failures = 0;
  for (const auto& run : tonvel_design::widgets::test_support::qt_tests()) failures += run(argc, argv);
  return failures;
}

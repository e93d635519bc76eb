// Runs every registered QtTest class of the views under QApplication on the
// offscreen platform; the exit code counts the failures.

#include <QApplication>
#include <cstdlib>

#include "qt_test_registry.hpp"
#include "temp_dir.hpp"

int main(int argc, char** argv) {
  tonvel_project::testing::TempDir home;
  ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  QApplication::setAttribute(Qt::AA_Use96Dpi, true);
  QApplication app(argc, argv);
  int failures = 0;
  for (const auto& run : tonvel_design::widgets::test_support::qt_tests()) failures += run(argc, argv);
  return failures;
}

// Runs every registered QtTest class of the models under QCoreApplication;
// the exit code counts the failures.

#include <QCoreApplication>
#include <cstdlib>

#include "qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"

int main(int argc, char** argv) {
  // Previews and backups go to the user's cache and data folders; here they
  // go to a private folder that goes away with the run.
  tonvel_project::testing::TempDir home;
  ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  QCoreApplication app(argc, argv);
  int failures = 0;
  for (const auto& run : tonvel_design::widgets::test_support::qt_tests()) failures += run(argc, argv);
  return failures;
}

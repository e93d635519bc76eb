// The main of the models' test binary: each registered QtTest class runs in
// its own process under a QCoreApplication.

#include <QCoreApplication>
#include <cstdlib>

#include "tonvel_design/testing/qt_test_runner.hpp"
#include "tonvel_project/testing/package_layout.hpp"

int main(int argc, char** argv) {
  return tonvel_design::qt_testing::run_qt_test_binary(
      argc, argv, [](int child_argc, char** child_argv, const std::function<int(int, char**)>& run) {
        // Previews and backups go to the user's cache and data folders; here
        // they go to a private folder that goes away with the class's run.
        tonvel_project::testing::TempDir home;
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        QCoreApplication app(child_argc, child_argv);
        return run(child_argc, child_argv);
      });
}

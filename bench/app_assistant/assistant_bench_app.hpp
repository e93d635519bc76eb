#pragma once
// The one application of the assistant benchmarks: a widgets application
// without a screen, made on first use and kept for the process, so that the
// transport's and the workspace's benchmarks can run in one program.

#include <QApplication>

namespace tonvel_bench {

inline QApplication& assistant_bench_application() {
  static int argc = 1;
  static char name[] = "tonvel_bench_app_assistant";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

}  // namespace tonvel_bench

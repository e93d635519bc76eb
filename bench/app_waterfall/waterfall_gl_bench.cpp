// The waterfall's frame on the graphics card: 128 slices × 256 points and
// the grid drawn by the tool's GL widget, one repaint per iteration. The
// counter encode_ms is the widget's own smoothed encode time on the main
// thread, as its read-out shows it. It needs a display with OpenGL: run
// it under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 and QT_QPA_PLATFORM=xcb,
// where Mesa's software renderer makes it a regression number only.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cmath>

#include "tonvel_ui/views/wavelab/waterfall_gl_widget.hpp"

namespace {

// Timers that never fire: the benchmark asks for each frame itself.
class BenchNoTimers final : public tonvel_ui::models::Scheduler {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  tonvel_ui::models::TimerHandle after(double, std::function<void()>) override { return nullptr; }
  tonvel_ui::models::TimerHandle every(double, std::function<void()>) override { return nullptr; }
};

QApplication& waterfall_bench_application() {
  static int argc = 1;
  static char name[] = "tonvel_bench_app_waterfall";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void BM_WaterfallGLFrame(benchmark::State& state) {
  waterfall_bench_application();
  if (!tonvel_ui::views::waterfall_gl_available()) {
    state.SkipWithError("no OpenGL context on this display");
    return;
  }
  BenchNoTimers scheduler;
  tonvel_ui::views::WaterfallGLWidget widget(scheduler, [&scheduler] { return scheduler.now(); });
  widget.resize(1000, 600);
  widget.show();
  tonvel_ui::core::WaterfallData data;
  for (int i = 0; i < 128; ++i) {
    std::vector<float> row(256);
    for (std::size_t k = 0; k < row.size(); ++k)
      row[k] = static_cast<float>(0.5 + 0.4 * std::sin(0.05 * static_cast<double>(k) + 0.2 * i));
    data.levels.push_back(std::move(row));
  }
  widget.set_data(data);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    widget.repaint();
  }
  if (widget.timing()) {
    state.counters["encode_ms"] = widget.timing()->encode_ms();
    state.counters["frames"] = static_cast<double>(widget.timing()->frames());
  }
}
BENCHMARK(BM_WaterfallGLFrame)->Unit(benchmark::kMillisecond);

}  // namespace

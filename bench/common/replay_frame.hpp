#pragma once
// One frame of a display list drawn as a widget draws it: replayed with
// QPainter into an image of the picture's size, cleared first. For
// benchmarks that run with the GUI main (common/gui_bench_main.hpp).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_bench {

inline void replay_frames(benchmark::State& state, const tonvel_design::core::DisplayList& list, int width,
                          int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tonvel_design::widgets::replay(painter, list);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace tonvel_bench

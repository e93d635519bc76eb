// The piano roll in the middle of a move drag: a track of 10,000 notes
// (twenty minutes, 600 bars), every note selected and carried by the drag,
// on a note grid 1,412 points wide and 344 high above a velocity lane 56
// high. The grid keeps the pictures of what the drag leaves alone and of
// what it carries from the press on, so a pointer movement lays one over the
// other; the budget is well under 16 ms a frame. Measured at the studio's
// first zoom (90 points per second, about 16 s in view) and with the whole
// track in view (1 point per second).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <optional>
#include <utility>
#include <vector>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/piano_roll_layout.hpp"
#include "tonvel_ui/core/studio/piano_roll_picture.hpp"

namespace {

namespace td = tonvel_design::core;
using namespace tonvel_ui::core;

constexpr int kNotes = 10000;
constexpr double kNoteStep = 0.12;
constexpr int kBars = 600;
constexpr double kGridWidth = 1412;
constexpr double kGridHeight = 344;

struct Roll {
  std::vector<tonvel_bridge::TimelineBar> bars;
  tonvel_bridge::TimelineTrack track;
  NoteSelection selection;
};

Roll make_roll() {
  Roll r;
  for (int i = 0; i < kBars; ++i) {
    tonvel_bridge::TimelineBar bar;
    bar.number = i + 1;
    bar.at_sec = i * 2.0;
    bar.beats = 4;
    for (int j = 0; j < 4; ++j) bar.beat_sec.push_back(bar.at_sec + j * 0.5);
    bar.position = {i, 1};
    bar.beat = {1, 4};
    r.bars.push_back(std::move(bar));
  }
  std::uint32_t noise = 0x2545f491u;
  r.track.id = 1;
  r.track.name = "Lead";
  r.track.lowest_pitch = 48;
  r.track.highest_pitch = 72;
  for (int n = 0; n < kNotes; ++n) {
    noise = noise * 1664525u + 1013904223u;
    tonvel_bridge::TimelineNote note;
    note.index = n;
    note.start_sec = n * kNoteStep;
    note.end_sec = note.start_sec + kNoteStep * (1 + (noise >> 30));
    note.pitch = 48 + static_cast<double>((noise >> 8) % 24);
    note.velocity = 0.5 + 0.1 * static_cast<double>((noise >> 4) % 5);
    note.added = n % 97 == 0;
    r.track.notes.push_back(note);
    r.selection.insert(n);
  }
  return r;
}

const Roll& roll() {
  static const Roll r = make_roll();
  return r;
}

// The grid at a zoom, with every note grabbed at the 5,000th.
struct RollView {
  const Roll& r = roll();
  TimeAxis axis;
  PitchRange range = pitch_range(r.track.lowest_pitch, r.track.highest_pitch);
  double row_h = row_height(kGridHeight, range.rows());

  explicit RollView(double pps) : axis{pps, 100} {}

  td::DisplayList list(const TimeAxis& on, const std::optional<DragState>& drag, RollLayer layer, double width) const {
    return roll_display(RollInput{r.track, r.bars, RollFrame{on, range.high, row_h}, range.low, r.selection, drag,
                                  td::track_color(3).dark, width, kGridHeight, td::Appearance::dark, layer});
  }
  // The kept pictures of a drag: what stays, and the carried notes listed
  // one grid width beyond each side.
  std::pair<QImage, QImage> drag_pictures() const {
    const DragState grab{DragKind::move, 5000, 0, 0, 0};
    const TimeAxis wide{axis.points_per_second, axis.origin - kGridWidth / axis.points_per_second};
    return {picture(list(axis, grab, RollLayer::still, kGridWidth), kGridWidth),
            picture(list(wide, grab, RollLayer::carried, 3 * kGridWidth), 3 * kGridWidth)};
  }
  static QImage picture(const td::DisplayList& list, double width) {
    QImage image(static_cast<int>(width), static_cast<int>(kGridHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    tonvel_design::widgets::replay(p, list);
    return image;
  }
};

// One pointer movement of the drag, as the grid paints it: the kept picture
// of what the drag leaves alone, and the kept picture of the carried notes
// (listed one grid width beyond each side) shifted by the drag. Nothing is
// listed; the velocity lane, which a move leaves alone, is not repainted.
void BM_RollDragFrame(benchmark::State& state) {
  const RollView view(static_cast<double>(state.range(0)));
  const auto [still, carried] = view.drag_pictures();
  QImage grid(static_cast<int>(kGridWidth), static_cast<int>(kGridHeight), QImage::Format_ARGB32_Premultiplied);
  double dx = 0;
  for (auto _ : state) {
    dx = dx >= 200 ? 0 : dx + 1;
    QPainter p(&grid);
    p.drawImage(QPointF(0, 0), still);
    p.drawImage(QPointF(dx - kGridWidth, -view.row_h), carried);
    p.end();
    benchmark::DoNotOptimize(grid.constBits());
  }
  state.counters["pps"] = view.axis.points_per_second;
}
BENCHMARK(BM_RollDragFrame)->Arg(90)->Arg(1)->Unit(benchmark::kMillisecond);

// The first movement of the drag (and a drag past the carried picture's
// margin): both kept pictures listed and replayed once. The press itself
// draws the grid as a full frame, and a click no more than that.
void BM_RollDragStart(benchmark::State& state) {
  const RollView view(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    const auto pictures = view.drag_pictures();
    benchmark::DoNotOptimize(pictures.first.constBits());
    benchmark::DoNotOptimize(pictures.second.constBits());
  }
  state.counters["pps"] = view.axis.points_per_second;
}
BENCHMARK(BM_RollDragStart)->Arg(90)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole grid and velocity lane listed and replayed with the drag in
// them: what a zoom or a scroll of the roll or a click on a note costs, and
// what every pointer movement cost before the drag kept its pictures.
void BM_RollFullFrame(benchmark::State& state) {
  const RollView view(static_cast<double>(state.range(0)));
  const TimeAxis& axis = view.axis;
  QImage grid(static_cast<int>(kGridWidth), static_cast<int>(kGridHeight), QImage::Format_ARGB32_Premultiplied);
  QImage lane(static_cast<int>(kGridWidth), static_cast<int>(PianoRollMetrics::kVelocityLaneHeight),
              QImage::Format_ARGB32_Premultiplied);
  const td::Rgba color = td::track_color(3).dark;
  double dx = 0;
  for (auto _ : state) {
    dx += 1;
    const DragState drag{DragKind::move, 5000, dx / axis.points_per_second, 1, 0};
    const td::DisplayList notes = view.list(axis, drag, RollLayer::all, kGridWidth);
    const td::DisplayList velocities =
        velocity_display(VelocityInput{view.r.track, axis, view.r.selection, drag, color, kGridWidth,
                                       PianoRollMetrics::kVelocityLaneHeight, td::Appearance::dark});
    grid.fill(Qt::transparent);
    lane.fill(Qt::transparent);
    {
      QPainter p(&grid);
      tonvel_design::widgets::replay(p, notes);
    }
    {
      QPainter p(&lane);
      tonvel_design::widgets::replay(p, velocities);
    }
    benchmark::DoNotOptimize(grid.constBits());
    benchmark::DoNotOptimize(lane.constBits());
  }
  state.counters["pps"] = axis.points_per_second;
}
BENCHMARK(BM_RollFullFrame)->Arg(90)->Arg(1)->Unit(benchmark::kMillisecond);

// Finding the note under the pointer walks the track once, from the last.
void BM_RollHitTest(benchmark::State& state) {
  const Roll& r = roll();
  const RollFrame frame{TimeAxis{90, 100}, 79, 12};
  for (auto _ : state) {
    auto hit = hit_note(r.track.notes, frame, r.selection, std::nullopt, {1, 1});
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RollHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "common/gui_bench_main.hpp"

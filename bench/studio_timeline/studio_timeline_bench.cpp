// One frame of the studio timeline: the ruler and the lanes area listed from
// a compiled piece of 64 tracks with 5,000 notes each (ten minutes, 300
// bars) and replayed with QPainter into an image of the lanes' size, 1,600
// points wide and 900 high (eleven 76-point lanes and a part). The budget:
// under 5 ms a frame. Measured at the studio's first zoom (90 points per
// second, about 18 s in view) and fitted to the whole piece (4 points per
// second: 400 s in view, every note of the visible lanes drawn).
//
// Then a scroll at either zoom: the wheel moves the axis 10 points (or the
// fitted lanes 10 points down), and the ruler and the lanes keep their
// pictures, moved by as much, replaying only the strip the move uncovers. And the playback tick: the model moves the
// playhead 30 times a second, and the view repaints the playhead's old and
// new 10-point columns over the ruler and the lanes, listing nothing else.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/picture_shift.hpp"
#include "tonvel_ui/core/studio/lanes_picture.hpp"
#include "tonvel_ui/core/studio/playhead_picture.hpp"
#include "tonvel_ui/core/studio/ruler_picture.hpp"
#include "tonvel_ui/core/studio/timeline_layout.hpp"

namespace {

namespace td = tonvel_design::core;
using namespace tonvel_ui::core;

constexpr int kTracks = 64;
constexpr int kNotes = 5000;
constexpr double kWidth = 1600;
constexpr double kLanesHeight = 900;
constexpr double kRulerHeight = 26;
// 120 beats per minute in 4/4: 2-second bars; a note every eighth second.
constexpr double kNoteStep = 0.12;
constexpr int kBars = 300;

tonvel_bridge::Timeline big_piece() {
  tonvel_bridge::Timeline t;
  t.title = "Benchmark";
  t.duration_sec = kBars * 2.0;
  t.master.sample_rate = 48000;
  for (int i = 0; i < kBars; ++i) {
    tonvel_bridge::TimelineBar bar;
    bar.number = i + 1;
    bar.at_sec = i * 2.0;
    bar.beats = 4;
    for (int j = 0; j < 4; ++j) bar.beat_sec.push_back(bar.at_sec + j * 0.5);
    bar.position = {i, 1};
    bar.beat = {1, 4};
    t.bars.push_back(std::move(bar));
  }
  for (int m = 0; m < 10; ++m) t.markers.push_back({"Part " + std::to_string(m + 1), m * 60.0});
  std::uint32_t noise = 0x2545f491u;
  for (int k = 0; k < kTracks; ++k) {
    tonvel_bridge::TimelineTrack track;
    track.id = k;
    track.name = "Track " + std::to_string(k + 1);
    track.kind = "instrument";
    track.lowest_pitch = 127;
    track.highest_pitch = 0;
    for (int n = 0; n < kNotes; ++n) {
      noise = noise * 1664525u + 1013904223u;
      tonvel_bridge::TimelineNote note;
      note.index = n;
      note.start_sec = n * kNoteStep;
      note.end_sec = note.start_sec + kNoteStep * (1 + (noise >> 30));
      note.pitch = 48 + static_cast<double>((noise >> 8) % 24);
      note.added = n % 97 == 0;
      track.lowest_pitch = std::min(track.lowest_pitch, note.pitch);
      track.highest_pitch = std::max(track.highest_pitch, note.pitch);
      track.notes.push_back(note);
    }
    track.automation.push_back({"gain", {{0, 0, false}, {120, 1, true}, {300, 0.5, false}, {600, 0, false}}});
    t.tracks.push_back(std::move(track));
  }
  return t;
}

const tonvel_bridge::Timeline& piece() {
  static const tonvel_bridge::Timeline t = big_piece();
  return t;
}

struct Frame {
  td::DisplayList ruler;
  td::DisplayList lanes;
};

// The whole frame, or with the lanes listed for a strip of them only; the
// lanes scrolled `scroll_y` points down.
Frame list_frame(const TimeAxis& axis, std::optional<std::pair<double, double>> strip = std::nullopt,
                 double scroll_y = 0) {
  const tonvel_bridge::Timeline& t = piece();
  static const std::vector<double> heights(kTracks, TimelineLayout::kDefaultLaneHeight);
  static const std::vector<td::Rgba> colors = [] {
    std::vector<td::Rgba> out;
    for (int k = 0; k < kTracks; ++k) out.push_back(td::track_color(k).dark);
    return out;
  }();
  static const std::vector<const WaveformAudio*> no_stems(kTracks, nullptr);
  Frame frame;
  frame.ruler = ruler_display(t, std::pair{30.0, 46.0}, axis, kWidth, td::Appearance::dark);
  frame.lanes = lanes_display(LanesInput{t, no_stems, true, heights, colors, std::int64_t{2}, axis, scroll_y,
                                         std::pair{30.0, 46.0}, kWidth, kLanesHeight, td::Appearance::dark, strip});
  return frame;
}

// The timeline's picture below the header column: the ruler above the lanes.
void replay_frame(QImage& image, const Frame& frame) {
  QPainter painter(&image);
  tonvel_design::widgets::replay(painter, frame.ruler);
  painter.translate(0, kRulerHeight);
  tonvel_design::widgets::replay(painter, frame.lanes);
}

const TimeAxis kAxes[] = {{90, 100}, {4, -12}};

void BM_TimelineFrame(benchmark::State& state) {
  const TimeAxis axis = kAxes[state.range(0)];
  QImage image(static_cast<int>(kWidth), static_cast<int>(kRulerHeight + kLanesHeight), QImage::Format_ARGB32_Premultiplied);
  // The piece is made once, before timing.
  benchmark::DoNotOptimize(piece().tracks.data());
  std::size_t ops = 0;
  for (auto _ : state) {
    const Frame frame = list_frame(axis);
    image.fill(Qt::transparent);
    replay_frame(image, frame);
    ops = frame.ruler.size() + frame.lanes.size();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["pps"] = axis.points_per_second;
  state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_TimelineFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The listing alone, to tell it from the painting.
void BM_TimelineLists(benchmark::State& state) {
  const TimeAxis axis = kAxes[state.range(0)];
  benchmark::DoNotOptimize(piece().tracks.data());
  for (auto _ : state) {
    Frame frame = list_frame(axis);
    benchmark::DoNotOptimize(frame.lanes.data());
  }
}
BENCHMARK(BM_TimelineLists)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A scroll by a wheel notch, to later time and back in turn (so the view
// stays over the piece), as the canvases do it: each kept picture is moved
// 10 points and the uncovered strip replayed, the ruler from its whole
// list, the lanes from the list of the strip.
void BM_TimelineScroll(benchmark::State& state) {
  const TimeAxis start = kAxes[state.range(0)];
  QImage ruler(static_cast<int>(kWidth), static_cast<int>(kRulerHeight), QImage::Format_ARGB32_Premultiplied);
  QImage lanes(static_cast<int>(kWidth), static_cast<int>(kLanesHeight), QImage::Format_ARGB32_Premultiplied);
  const Frame first = list_frame(start);
  for (auto& [image, list] : {std::pair{&ruler, &first.ruler}, std::pair{&lanes, &first.lanes}}) {
    image->fill(Qt::transparent);
    QPainter painter(image);
    tonvel_design::widgets::replay(painter, *list);
  }
  double step = 10;
  TimeAxis axis = start;
  for (auto _ : state) {
    step = -step;
    axis = axis.scrolled(step);
    const Frame frame = list_frame(axis, step > 0 ? std::pair{0.0, step} : std::pair{kWidth + step, kWidth});
    for (auto& [image, list] : {std::pair{&ruler, &frame.ruler}, std::pair{&lanes, &frame.lanes}}) {
      const std::optional<QRect> strip = tonvel_design::widgets::shift_picture(*image, step);
      if (!strip) {
        state.SkipWithError("the picture was not moved");
        return;
      }
      tonvel_design::widgets::replay_strip(*image, *list, *strip);
    }
    benchmark::DoNotOptimize(lanes.constBits());
  }
  state.counters["pps"] = start.points_per_second;
}
BENCHMARK(BM_TimelineScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A wheel notch down the lanes and back in turn, fitted: the lanes picture
// is moved 10 points and the uncovered rows replayed from the whole list.
void BM_LanesScrollDown(benchmark::State& state) {
  const TimeAxis axis = kAxes[1];
  QImage lanes(static_cast<int>(kWidth), static_cast<int>(kLanesHeight), QImage::Format_ARGB32_Premultiplied);
  lanes.fill(Qt::transparent);
  {
    QPainter painter(&lanes);
    tonvel_design::widgets::replay(painter, list_frame(axis).lanes);
  }
  double scroll_y = 0;
  for (auto _ : state) {
    const double step = scroll_y == 0 ? 10 : -10;
    scroll_y += step;
    const td::DisplayList list = list_frame(axis, std::nullopt, scroll_y).lanes;
    // The content moves up as the scroll grows.
    const std::optional<QRect> strip = tonvel_design::widgets::shift_picture(lanes, 0, -step);
    if (!strip) {
      state.SkipWithError("the picture was not moved");
      return;
    }
    tonvel_design::widgets::replay_strip(lanes, list, *strip);
    benchmark::DoNotOptimize(lanes.constBits());
  }
}
BENCHMARK(BM_LanesScrollDown)->Unit(benchmark::kMillisecond);

// A tick: the playhead moves 1/30 s at 90 points per second. The ruler and
// the lanes keep their last replayed picture, so the view repaints only the
// old and the new 10-point column of each: the cached picture copied back
// there, and the playhead over it. Nothing is listed.
void BM_PlaybackTick(benchmark::State& state) {
  const TimeAxis axis = kAxes[0];
  const int w = static_cast<int>(kWidth);
  const int h = static_cast<int>(kRulerHeight + kLanesHeight);
  QImage cached(w, h, QImage::Format_ARGB32_Premultiplied);
  cached.fill(Qt::transparent);
  replay_frame(cached, list_frame(axis));
  QImage screen = cached.copy();
  double position = 110;
  for (auto _ : state) {
    const double before = axis.x(position);
    position += 1.0 / 30;
    const double after = axis.x(position);
    QPainter painter(&screen);
    for (const auto& [top, height, head] : {std::tuple{0.0, kRulerHeight, true}, std::tuple{kRulerHeight, kLanesHeight, false}}) {
      for (const double x : {before, after}) {
        const td::RectF c = Playhead::column(x, height);
        const QRectF area(c.x, top, c.w, c.h);
        painter.drawImage(area, cached, area);
      }
      painter.save();
      painter.translate(0, top);
      tonvel_design::widgets::replay(painter, Playhead::display(after, height, head, td::Appearance::dark));
      painter.restore();
    }
    painter.end();
    benchmark::DoNotOptimize(screen.constBits());
  }
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "common/gui_bench_main.hpp"

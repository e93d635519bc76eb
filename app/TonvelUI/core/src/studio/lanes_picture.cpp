#include "tonvel_ui/core/studio/lanes_picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/studio/time_grid.hpp"
#include "tonvel_ui/core/studio/timeline_layout.hpp"

namespace tonvel_ui::core {

using tonvel_bridge::TimelineTrack;
using tonvel_base::saturating_cast;

namespace {

// Grid lines drawn lie at least this far apart on average (points); beat
// lines show when beats lie further apart than that.
constexpr double kLeastBarSpacing = 12;
constexpr double kLeastBeatSpacing = 14;
// The band of a lane in which notes and automation are placed leaves this
// much room at its top and bottom.
constexpr double kLaneBandInset = 4;
constexpr double kNoteCorner = 1;
constexpr double kClipInset = 3;
// Curves are listed this far beyond the view's edges, past where a line's
// end could show.
constexpr double kCurveMargin = 8;
constexpr double kClipCorner = 3;
// A note reaches at most this far past its times (its least width): notes
// this far outside a strip are still listed, so the strip's edge pixels
// come out as in a whole listing.
constexpr double kStripMargin = 2;

struct Lane {
  std::size_t index;
  double top;
  double h;
  td::Rgba color;
};

// Notes no wider than their corners' rounding (a lane seen from afar) are
// their shape's middle band alone, a plain rectangle: listed as such they
// fill far faster than as rounded ones, and the bands of one pitch that
// touch or overlap are one run, as the list fills them as one shape anyway.
// Runs are followed per whole pitch; a note of another pitch starts its own.
struct NoteRuns {
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<td::RectF> rects;
  std::array<std::size_t, 128> last;

  NoteRuns() { last.fill(kNone); }

  void add(double pitch, td::RectF band) {
    const bool inside = pitch >= 0 && pitch < static_cast<double>(last.size());
    const int row = inside ? static_cast<int>(pitch) : 0;
    std::size_t* slot = inside && static_cast<double>(row) == pitch ? &last[static_cast<std::size_t>(row)] : nullptr;
    if (slot != nullptr && *slot != kNone) {
      td::RectF& run = rects[*slot];
      if (run.y == band.y && run.h == band.h && band.x >= run.x && band.x <= run.x + run.w) {
        run.w = std::fmax(run.x + run.w, band.x + band.w) - run.x;
        return;
      }
    }
    rects.push_back(band);
    if (slot != nullptr) *slot = rects.size() - 1;
  }
};

class LanesPainter {
 public:
  LanesPainter(const LanesInput& in, td::DisplayList& list)
      : in_(in),
        list_(list),
        vs_(in.axis.origin),
        ve_(in.axis.origin + in.width / in.axis.points_per_second),
        from_(in.strip ? in.strip->first - kStripMargin : -std::numeric_limits<double>::infinity()),
        to_(in.strip ? in.strip->second + kStripMargin : std::numeric_limits<double>::infinity()) {}

  void grid(std::vector<td::RectF>& bars, std::vector<td::RectF>& beats) const {
    const auto& all = in_.timeline.bars;
    const double e = mean_bar_length(all);
    const double pps = in_.axis.points_per_second;
    const std::int64_t k = bar_stride(kLeastBarSpacing, pps * e);
    for (const tonvel_bridge::TimelineBar& bar : all) {
      if (!(vs_ - e <= bar.at_sec && bar.at_sec <= ve_)) continue;
      if (on_stride(bar.number, k)) add_grid_line(bars, in_.axis.x(bar.at_sec), 0, in_.height);
      const double count = static_cast<double>(bar.beats < 1 ? 1 : bar.beats);
      if (k <= 1 && pps * e / count > kLeastBeatSpacing)
        for (std::size_t j = 1; j < bar.beat_sec.size(); ++j) add_grid_line(beats, in_.axis.x(bar.beat_sec[j]), 0, in_.height);
    }
  }

  void lane(const TimelineTrack& track, const Lane& lane) const {
    background(track, lane);
    if (lane.index < in_.stems.size() && in_.stems[lane.index] != nullptr) stem(*in_.stems[lane.index], lane);
    if (!track.notes.empty()) notes(track, lane);
    clips(track, lane);
    automation(track, lane);
    td::Path separator;
    separator.move_to({0, lane.top + lane.h - 0.5});
    separator.line_to({in_.width, lane.top + lane.h - 0.5});
    list_.push_back(td::PathStrokeOp{std::move(separator), color(td::ColorToken::hairline), {}});
  }

  void overlays(std::vector<td::RectF> bars, std::vector<td::RectF> beats) const {
    if (!beats.empty()) list_.push_back(td::RectsOp{std::move(beats), 0, color(td::ColorToken::gridMinor)});
    if (!bars.empty()) list_.push_back(td::RectsOp{std::move(bars), 0, color(td::ColorToken::gridMajor)});
    if (in_.loop && in_.loop->first < in_.loop->second) {
      const double x0 = in_.axis.x(in_.loop->first);
      list_.push_back(td::FillOp{{{x0, 0, in_.axis.x(in_.loop->second) - x0, in_.height}},
                                 td::with_opacity(color(td::ColorToken::accent), 0.07)});
    }
    const double xe = in_.axis.x(in_.timeline.duration_sec);
    if (xe < in_.width)
      list_.push_back(td::FillOp{{{xe, 0, in_.width - xe, in_.height}}, td::with_opacity(color(td::ColorToken::canvas), 0.55)});
  }

 private:
  td::Rgba color(td::ColorToken token) const { return td::color(token, in_.appearance); }

  void background(const TimelineTrack& track, const Lane& lane) const {
    td::Rgba fill = color(td::ColorToken::panel);
    if (in_.selected == track.id)
      fill = td::with_opacity(lane.color, 0.1);
    else if (lane.index % 2 == 1)
      fill = td::with_opacity(color(td::ColorToken::well), 0.5);
    list_.push_back(td::FillOp{{{0, lane.top, in_.width, lane.h}}, fill});
  }

  void stem(const WaveformAudio& audio, const Lane& lane) const {
    const double sr = audio.sample_rate();
    if (!(sr > 0)) return;
    const auto buckets = saturating_cast<std::int64_t>(in_.width);
    const double per_bucket = sr / in_.axis.points_per_second;
    const auto s0 = saturating_cast<std::int64_t>(vs_ * sr);
    const tonvel_bridge::DecodedAudio::Overview ov = audio.overview(0, std::max<std::int64_t>(s0, 0), per_bucket, buckets);
    const std::size_t n = std::min(ov.min.size(), ov.max.size());
    if (n == 0) return;
    // A view that starts before time 0 draws the audio from time 0 on.
    const double offset =
        s0 < 0 ? static_cast<double>(saturating_cast<std::int64_t>(-static_cast<double>(s0) / per_bucket)) : 0.0;
    const double half = lane.h / 2;
    const double centre = lane.top + half;
    const double amplitude = half - 3;
    td::Path path;
    path.reserve(2 * n, 2 * n);
    for (std::size_t j = 0; j < n; ++j) {
      const double x = offset + static_cast<double>(j) + 0.5;
      path.move_to({x, centre - amplitude * std::fmin(ov.max[j], 1.0)});
      path.line_to({x, centre - amplitude * std::fmax(ov.min[j], -1.0) + 0.5});
    }
    const td::Rgba stroke = in_.stems_current ? lane.color : color(td::ColorToken::textTertiary);
    list_.push_back(td::PathStrokeOp{std::move(path), td::with_opacity(stroke, 0.3), {}});
  }

  void notes(const TimelineTrack& track, const Lane& lane) const {
    const double inner = lane.h - 2 * kLaneBandInset;
    const double nh = std::fmin(std::fmax(inner / lane_pitch_steps(track), 2.0), 8.0);
    std::vector<td::RectF> compiled;
    std::vector<td::RectF> added;
    NoteRuns compiled_runs;
    NoteRuns added_runs;
    for (const tonvel_bridge::TimelineNote& note : track.notes) {
      if (!(note.end_sec >= vs_ && note.start_sec <= ve_)) continue;
      const double x0 = in_.axis.x(note.start_sec);
      if (in_.strip && !(x0 <= to_ && std::max(x0, in_.axis.x(note.end_sec)) >= from_)) continue;
      const double y = lane.top + note_centre(track, lane.h, note.pitch) - nh / 2;
      // At least 1.5 points (a NaN length too), compared rather than through
      // the maths library: this runs for every note in view.
      const double length = in_.axis.x(note.end_sec) - x0 - 0.5;
      const double w = length > 1.5 ? length : 1.5;
      if (w <= 2 * kNoteCorner && w <= nh) {
        (note.added ? added_runs : compiled_runs).add(note.pitch, {x0, y + w / 2, w, nh - w});
      } else {
        (note.added ? added : compiled).push_back({x0, y, w, nh});
      }
    }
    const double opacity = track.mute ? 0.35 : 1.0;
    const td::Rgba compiled_color = td::with_opacity(lane.color, opacity);
    const td::Rgba added_color = td::with_opacity(color(td::ColorToken::bloom), opacity);
    if (!compiled.empty()) list_.push_back(td::RectsOp{std::move(compiled), kNoteCorner, compiled_color});
    if (!compiled_runs.rects.empty()) list_.push_back(td::RectsOp{std::move(compiled_runs.rects), 0, compiled_color});
    if (!added.empty()) list_.push_back(td::RectsOp{std::move(added), kNoteCorner, added_color});
    if (!added_runs.rects.empty()) list_.push_back(td::RectsOp{std::move(added_runs.rects), 0, added_color});
  }

  void clips(const TimelineTrack& track, const Lane& lane) const {
    if (!(lane.h - 2 * kClipInset > 0)) return;
    const td::Rgba label = color(td::ColorToken::textSecondary);
    for (const tonvel_bridge::TimelineClip& clip : track.clips) {
      const double x0 = in_.axis.x(clip.start_sec);
      const double right = clip.length_sec ? in_.axis.x(clip.start_sec + *clip.length_sec) : in_.width;
      td::Path outline;
      outline.add_rounded_rect({x0, lane.top + kClipInset, std::fmax(right - x0, 2.0), lane.h - 2 * kClipInset},
                               kClipCorner);
      list_.push_back(td::PathStrokeOp{std::move(outline), lane.color, {}});
      list_.push_back(
          td::AnchoredTextOp{{x0 + 4, lane.top + 10}, td::TextAnchor::leadingMid, clip.asset, td::fonts::micro, label});
    }
  }

  // The polyline through `corners`, cut where it leaves the view widened
  // by a margin: a curve of a long piece seen up close runs far past both
  // edges, and the painter strokes all of it. Corners out of time order
  // are listed whole.
  td::Path curve_over_view(const std::vector<td::PointF>& corners) const {
    td::Path path;
    const bool ordered = std::ranges::is_sorted(corners, {}, &td::PointF::x);
    const double lo = ordered ? -kCurveMargin : -std::numeric_limits<double>::infinity();
    const double hi = ordered ? in_.width + kCurveMargin : std::numeric_limits<double>::infinity();
    const auto at = [](td::PointF a, td::PointF b, double x) {
      return td::PointF{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const td::PointF c = corners[i];
      if (c.x < lo) continue;
      if (path.empty()) {
        if (i == 0 && c.x > hi) break;
        // The segment from the corner before enters at the margin.
        path.move_to(i == 0 ? c : at(corners[i - 1], c, lo));
      }
      if (c.x > hi) {
        path.line_to(at(corners[i - 1], c, hi));
        break;
      }
      if (i > 0) path.line_to(c);
    }
    // A lone point (the curve only touches the view) draws nothing.
    if (path.points().size() < 2) return {};
    return path;
  }

  void automation(const TimelineTrack& track, const Lane& lane) const {
    const double inner = lane.h - 2 * kLaneBandInset;
    const td::Rgba stroke = td::with_opacity(color(td::ColorToken::wave), 0.8);
    for (const tonvel_bridge::TimelineAutomation& curve : track.automation) {
      const auto& points = curve.points;
      if (points.size() < 2) continue;
      double lo = points.front().value;
      double hi = points.front().value;
      for (const tonvel_bridge::TimelineAutomationPoint& p : points) {
        lo = std::fmin(lo, p.value);
        hi = std::fmax(hi, p.value);
      }
      const double span = std::fmax(hi - lo, 1e-9);
      const auto y = [&](double v) { return lane.top + lane.h - kLaneBandInset - inner * (v - lo) / span; };
      std::vector<td::PointF> corners;
      corners.reserve(2 * points.size());
      corners.push_back({in_.axis.x(points.front().at_sec), y(points.front().value)});
      double current = corners.back().y;
      for (std::size_t i = 1; i < points.size(); ++i) {
        const double x = in_.axis.x(points[i].at_sec);
        // A step holds the previous value until its point, then jumps.
        if (points[i].step) corners.push_back({x, current});
        current = y(points[i].value);
        corners.push_back({x, current});
      }
      td::Path path = curve_over_view(corners);
      if (path.empty()) continue;
      list_.push_back(td::PathStrokeOp{std::move(path), stroke, {}});
    }
  }

  const LanesInput& in_;
  td::DisplayList& list_;
  double vs_;
  double ve_;
  // The strip listed, widened by the margin (points); all of the area when
  // there is none.
  double from_;
  double to_;
};

}  // namespace

std::optional<std::pair<double, double>> lanes_cycle(const tonvel_project::StudioState& studio) {
  if (!studio.loop_enabled) return std::nullopt;
  return std::pair{studio.loop_start.value_or(0), studio.loop_end.value_or(0)};
}

td::DisplayList lanes_display(const LanesInput& in) {
  td::DisplayList list;
  if (!(in.width > 0) || !(in.height > 0)) return list;
  LanesPainter painter(in, list);
  std::vector<td::RectF> bars;
  std::vector<td::RectF> beats;
  painter.grid(bars, beats);

  const auto& tracks = in.timeline.tracks;
  // The view lists a height and a colour for every track; should one be
  // missing, the lanes end there.
  const std::size_t count = std::min({tracks.size(), in.heights.size(), in.colors.size()});
  double top = -in.scroll_y;
  for (std::size_t i = 0; i < count; ++i) {
    const double h = in.heights[i];
    if (!(top + h < 0) && !(top > in.height)) painter.lane(tracks[i], Lane{i, top, h, in.colors[i]});
    top += h;
  }
  painter.overlays(std::move(bars), std::move(beats));
  return list;
}

}  // namespace tonvel_ui::core

/*
 * Lays out the timeline lanes and resolves taps. make derives the lane area and the clamped scroll
 * from the view size and lane heights. lane_heights reads each track's height, with a default. tap
 * finds the lane under a point, then the note under it, to choose which source span to reveal.
 */
#include "tonvel_ui/core/studio/timeline_layout.hpp"

#include <cmath>

namespace tonvel_ui::core {

using tonvel_bridge::Timeline;
using tonvel_bridge::TimelineTrack;

TimelineLayout TimelineLayout::make(double width, double height, std::span<const double> heights, double scroll_y) {
  TimelineLayout layout;
  layout.lane_width = std::fmax(width - kHeaderWidth, 0.0);
  layout.viewport_height = std::fmax(height - kRulerHeight, 0.0);
  for (const double h : heights) layout.content_height += h;
  layout.max_scroll = std::fmax(layout.content_height - layout.viewport_height, 0.0);
  layout.effective_scroll = std::fmin(layout.max_scroll, scroll_y);
  return layout;
}

double lane_height(const tonvel_project::StudioState& studio, const std::string& track) {
  const auto it = studio.track_heights.find(track);
  return it == studio.track_heights.end() ? TimelineLayout::kDefaultLaneHeight : it->second;
}

std::vector<double> lane_heights(const tonvel_project::StudioState& studio, const Timeline& timeline) {
  std::vector<double> heights;
  heights.reserve(timeline.tracks.size());
  for (const TimelineTrack& track : timeline.tracks) heights.push_back(lane_height(studio, track.name));
  return heights;
}

std::optional<LaneHit> lane_at(std::span<const double> heights, double y, double effective_scroll) {
  // Lane y is measured from the top of the content, so the scroll is added first. E.g. heights 80
  // and 60 with y 100 and scroll 0 give lane 1 at y 20.
  y += effective_scroll;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    if (y < heights[i]) return LaneHit{i, y, heights[i]};
    y -= heights[i];
  }
  return std::nullopt;
}

std::optional<std::size_t> note_at(const TimelineTrack& track, double height, double t, double y) {
  // The tolerance is one pitch step of the lane, but at least 4 points.
  const double tolerance = std::fmax(height / lane_pitch_steps(track), 4.0);
  // Walks from the last note, so the later of two overlapping notes is hit.
  for (std::size_t i = track.notes.size(); i-- > 0;) {
    const tonvel_bridge::TimelineNote& note = track.notes[i];
    if (note.start_sec <= t && t <= note.end_sec && std::fabs(note_centre(track, height, note.pitch) - y) <= tolerance)
      return i;
  }
  return std::nullopt;
}

std::optional<LaneTap> tap(const Timeline& timeline, std::span<const double> heights, const TimeAxis& axis, double x,
                           double y, double effective_scroll, bool reveal, const std::string& main_source) {
  const std::optional<LaneHit> hit = lane_at(heights, y, effective_scroll);
  // A lane beyond the timeline's tracks gives no tap.
  if (!hit || hit->track >= timeline.tracks.size()) return std::nullopt;
  const TimelineTrack& track = timeline.tracks[hit->track];
  LaneTap result{track.id, std::nullopt};
  if (!reveal) return result;
  if (const std::optional<std::size_t> n = note_at(track, hit->height, axis.seconds(x), hit->y)) {
    const tonvel_bridge::TimelineNote& note = track.notes[*n];
    result.reveal = RevealTarget{note.span_file, note.span_start, note.span_end};
  } else {
    // With no note hit, reveals the track's start as an empty span in the main source.
    result.reveal = RevealTarget{main_source, track.span_start, track.span_start};
  }
  return result;
}

}  // namespace tonvel_ui::core

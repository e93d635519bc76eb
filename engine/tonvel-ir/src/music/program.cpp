#include "tonvel_ir/music/program.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tonvel_ir/util/fault.hpp"

namespace tonvel_ir::music {

Program Program::empty(std::string_view title) {
  Program p;
  p.title = std::string(title);
  p.tempo_map.points.push_back(time::TempoPoint{time::Rational{0, 1}, 120.0, time::Rational{1, 4}, false});
  p.signatures.push_back(time::SignaturePoint{time::Rational{0, 1}, 4, 4});
  return p;
}

namespace {

// A note starting (+1) or ending (-1) at a time in seconds.
struct PolyphonyEvent {
  double time;
  int step;
};

// A total order: NaN times last, then -1 before +1 at equal times, so a note
// ending exactly when another starts does not overlap it. Letting NaN
// "compare equal" to everything would not be a strict weak ordering, which
// std::sort needs.
bool event_before(const PolyphonyEvent& a, const PolyphonyEvent& b) {
  bool a_nan = std::isnan(a.time), b_nan = std::isnan(b.time);
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.time != b.time) return a.time < b.time;
  return a.step < b.step;
}

std::uint64_t lane_points(const std::vector<AutomationLane>& lanes) {
  std::uint64_t n = 0;
  for (const AutomationLane& lane : lanes) n += lane.points.size();
  return n;
}

}  // namespace

void Program::refresh_stats() {
  time::Rational musical_end{0, 1};
  double seconds_end = 0.0;
  std::uint64_t notes = 0;
  std::uint64_t points = 0;
  std::vector<PolyphonyEvent> events;

  for (const Track& track : tracks) {
    events.reserve(events.size() + 2 * track.notes.size());
    for (const NoteEvent& note : track.notes) {
      if (auto note_end = time::checked_add(note.start, note.duration)) {
        if (*note_end >= musical_end) musical_end = *note_end;
      }
      events.push_back({note.start_sec, +1});
      events.push_back({note.end_sec, -1});
      seconds_end = std::fmax(seconds_end, note.end_sec);
    }
    for (const AudioClip& clip : track.clips) {
      if (clip.start >= musical_end) musical_end = clip.start;
      if (clip.length_sec) seconds_end = std::fmax(seconds_end, clip.start_sec + *clip.length_sec);
    }
    points += lane_points(track.automation);
    notes += track.notes.size();
  }
  for (const Bus& bus : buses) points += lane_points(bus.automation);
  points += lane_points(master.automation);

  std::sort(events.begin(), events.end(), event_before);
  std::int64_t sounding = 0;
  std::int64_t most = 0;
  for (const PolyphonyEvent& e : events) {
    sounding += e.step;
    most = std::max(most, sounding);
  }

  end = musical_end;
  end_sec = seconds_end;
  stats.duration_sec = seconds_end;
  stats.notes = notes;
  stats.automation_points = points;
  stats.tracks = static_cast<std::uint32_t>(
      std::min<std::size_t>(tracks.size(), std::numeric_limits<std::uint32_t>::max()));
  stats.max_polyphony = static_cast<std::uint32_t>(
      std::min<std::int64_t>(most, std::numeric_limits<std::uint32_t>::max()));
}

std::string_view track_kind_name(TrackKind kind) {
  switch (kind) {
    case TrackKind::Instrument: return "instrument";
    case TrackKind::Audio: return "audio";
  }
  util::internal_fault("unknown track kind");
}

}  // namespace tonvel_ir::music

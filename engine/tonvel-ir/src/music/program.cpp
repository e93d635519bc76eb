#include "tonvel_ir/music/program.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tonvel_base/fault.hpp"

namespace tonvel_ir::music {

Program Program::empty(std::string_view title) {
  Program p;
  p.title = std::string(title);
  p.tempo_map.points.push_back(time::TempoPoint{time::Rational{0, 1}, 120.0, time::Rational{1, 4}, false});
  p.signatures.push_back(time::SignaturePoint{time::Rational{0, 1}, 4, 4});
  return p;
}

namespace {

// The order of the polyphony sweep: times ascending, NaN after every number.
// Letting NaN "compare equal" to everything would not be a strict weak
// ordering, which std::sort needs.
bool time_before(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Sorts in time_before's order: the NaNs moved to the end, the numbers
// sorted before them.
void sort_times(std::vector<double>& times) {
  auto nans = std::partition(times.begin(), times.end(), [](double t) { return !std::isnan(t); });
  std::sort(times.begin(), nans);
}

// Most notes sounding at once, from every note's start and end time. The
// starts and the ends are sorted apart and swept together, an end before a
// start at the same time (NaN times included), so a note ending exactly when
// another starts does not overlap it. Two lists of times take half the
// memory of one list of (time, step) events, which a million notes feel.
std::int64_t most_sounding(std::vector<double>& starts, std::vector<double>& ends) {
  sort_times(starts);
  sort_times(ends);
  std::int64_t sounding = 0;
  std::int64_t most = 0;
  std::size_t e = 0;
  for (double start : starts) {
    for (; e < ends.size() && !time_before(start, ends[e]); ++e) --sounding;
    ++sounding;
    most = std::max(most, sounding);
  }
  return most;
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
  for (const Track& track : tracks) notes += track.notes.size();
  std::vector<double> starts;
  std::vector<double> ends;
  starts.reserve(notes);
  ends.reserve(notes);

  for (const Track& track : tracks) {
    for (const NoteEvent& note : track.notes) {
      if (auto note_end = time::checked_add(note.start, note.duration)) {
        if (*note_end >= musical_end) musical_end = *note_end;
      }
      starts.push_back(note.start_sec);
      ends.push_back(note.end_sec);
      seconds_end = std::fmax(seconds_end, note.end_sec);
    }
    for (const AudioClip& clip : track.clips) {
      if (clip.start >= musical_end) musical_end = clip.start;
      if (clip.length_sec) seconds_end = std::fmax(seconds_end, clip.start_sec + *clip.length_sec);
    }
    points += lane_points(track.automation);
  }
  for (const Bus& bus : buses) points += lane_points(bus.automation);
  points += lane_points(master.automation);

  const std::int64_t most = most_sounding(starts, ends);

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
  tonvel_base::internal_fault("unknown track kind");
}

}  // namespace tonvel_ir::music

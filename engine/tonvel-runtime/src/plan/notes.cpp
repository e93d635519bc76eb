// Notes of an instrument track become note-on, note-off and pitch-bend
// events in samples.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "preparation.hpp"
#include "tonvel_runtime/plan/seconds.hpp"

namespace tonvel_runtime::plan {

namespace {

// Bends between two points are ramped in steps of this many samples.
constexpr std::uint64_t kBendStep = 256;

}  // namespace

// Turns each note of an instrument track into three kinds of events for the node at this execution
// index: a NoteOn with start, end, pitch, frequency, velocity and articulation, a NoteOff at the
// end, and Bend events from the note's bend points. All of them are appended to out.events in note
// order, and sort_events orders them afterwards. A non-finite note value, or passing
// options.max_events, ends scheduling with an error text; events appended before that are left in
// place.
Step PreparedProgram::Preparation::schedule_notes(const tonvel_ir::music::Track& track,
                                                  std::uint32_t node) {
  auto& events = out.events;
  for (const auto& note : track.notes) {
    if (!std::isfinite(note.pitch) || !std::isfinite(note.start_sec) || !std::isfinite(note.end_sec)) {
      return std::unexpected(
          fmt::format("track '{}' contains a note with a non-finite value", track.name));
    }
    const std::uint64_t start = seconds_to_samples(note.start_sec, rate);
    // A note that ends at or before its start still lasts one sample, so the NoteOff always comes
    // after the NoteOn.
    const std::uint64_t end = std::max(seconds_to_samples(note.end_sec, rate), start + 1);

    ScheduledEvent on;
    on.kind = EventKind::NoteOn;
    on.time = start;
    on.end = end;
    on.note_id = note.id;
    on.node = node;
    on.value = static_cast<float>(note.pitch);
    // Equal temperament with pitch 69 at tuning_hz; pitch 81 at 440 Hz gives 440 × 2^(12/12) = 880
    // Hz.
    on.frequency =
        static_cast<float>(program.tuning_hz * std::pow(2.0, (note.pitch - 69.0) / 12.0));
    // Clamped to [0, 1]. A NaN velocity becomes 1, because fmin returns its non-NaN operand.
    on.velocity = std::fmax(0.0f, std::fmin(note.velocity, 1.0f));
    on.articulation = note.articulation;
    events.push_back(on);

    ScheduledEvent off;
    off.kind = EventKind::NoteOff;
    off.time = end;
    off.note_id = note.id;
    off.node = node;
    events.push_back(off);

    // Counted as they are made: the ramp between two far-apart bend points
    // of a long note could otherwise fill memory before the check below.
    auto bend_event = [&](std::uint64_t time, double semitones) {
      ScheduledEvent bend;
      bend.kind = EventKind::Bend;
      bend.time = time;
      bend.note_id = note.id;
      bend.node = node;
      bend.value = static_cast<float>(semitones);
      events.push_back(bend);
      return events.size() <= options.max_events;
    };
    auto too_many = [&] {
      return std::unexpected(fmt::format("program schedules more than {} events", options.max_events));
    };
    const auto& bends = note.bend;
    for (std::size_t i = 0; i < bends.size(); ++i) {
      auto at = [&](std::size_t k) {
        const double offset = std::fmax(bends[k].offset_sec, 0.0);
        // Negative offsets count as 0, and the sample is clamped into [start, end], so bends never
        // fall outside their note.
        return std::clamp(seconds_to_samples(note.start_sec + offset, rate), start, end);
      };
      const std::uint64_t a = at(i);
      const double v = bends[i].semitones;
      if (!bend_event(a, v)) return too_many();
      if (i + 1 == bends.size()) break;
      const std::uint64_t b = at(i + 1);
      const double w = bends[i + 1].semitones;
      // Intermediate points go every kBendStep samples strictly between a and b; b itself comes
      // from the next point. With a = 1000, b = 1600, v = 0 and w = 2, this emits 0.853 at 1256
      // and 1.707 at 1512. If b <= a the loop does not run, so b - a is never zero here.
      for (std::uint64_t t = a + kBendStep; t < b; t += kBendStep) {
        if (!bend_event(t, v + (w - v) * (static_cast<double>(t - a) / static_cast<double>(b - a)))) {
          return too_many();
        }
      }
    }
    // Also catches the NoteOn and NoteOff pushes, which bend_event does not count.
    if (events.size() > options.max_events) return too_many();
  }
  return {};
}

}  // namespace tonvel_runtime::plan

#pragma once
// Small compiled timelines for the studio's tests: bars of a regular metre,
// tracks with notes, clips and automation, built field by field.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_bridge/timeline.hpp"

namespace tonvel_ui::core::studio_fixtures {

// `count` bars of `beats` beats of 1/`unit` each, `beat_sec` seconds per
// beat, the first at `start` seconds and position 0.
inline std::vector<tonvel_bridge::TimelineBar> regular_bars(std::int64_t count, std::int64_t beats = 4,
                                                            double beat_sec = 0.5, std::int64_t unit = 4,
                                                            double start = 0) {
  std::vector<tonvel_bridge::TimelineBar> bars;
  for (std::int64_t i = 0; i < count; ++i) {
    tonvel_bridge::TimelineBar bar;
    bar.number = i + 1;
    bar.at_sec = start + static_cast<double>(i * beats) * beat_sec;
    bar.beats = beats;
    for (std::int64_t j = 0; j < beats; ++j) bar.beat_sec.push_back(bar.at_sec + static_cast<double>(j) * beat_sec);
    bar.position = tonvel_bridge::Ratio{i * beats, unit};
    if (auto reduced = tonvel_bridge::Ratio::reduced(i * beats, unit)) bar.position = *reduced;
    bar.beat = tonvel_bridge::Ratio{1, unit};
    bars.push_back(std::move(bar));
  }
  return bars;
}

inline tonvel_bridge::TimelineNote note(std::int64_t index, double start, double end, double pitch,
                                        bool added = false) {
  tonvel_bridge::TimelineNote n;
  n.index = index;
  n.added = added;
  n.start_sec = start;
  n.end_sec = end;
  n.pitch = pitch;
  n.velocity = 0.8;
  n.span_file = "main.tonvel";
  n.span_start = 100 + index * 10;
  n.span_end = 105 + index * 10;
  return n;
}

inline tonvel_bridge::TimelineTrack track(std::int64_t id, std::string name,
                                          std::vector<tonvel_bridge::TimelineNote> notes = {}) {
  tonvel_bridge::TimelineTrack t;
  t.id = id;
  t.name = std::move(name);
  t.kind = "instrument";
  t.instrument = "piano";
  t.span_start = 40 + id;
  t.span_end = 80 + id;
  t.notes = std::move(notes);
  if (!t.notes.empty()) {
    t.lowest_pitch = t.notes.front().pitch;
    t.highest_pitch = t.notes.front().pitch;
    for (const auto& n : t.notes) {
      t.lowest_pitch = std::min(t.lowest_pitch, n.pitch);
      t.highest_pitch = std::max(t.highest_pitch, n.pitch);
    }
  }
  return t;
}

// A 4/4 piece at 120 beats per minute (2-second bars) with its tracks.
inline tonvel_bridge::Timeline piece(std::int64_t bars, std::vector<tonvel_bridge::TimelineTrack> tracks = {}) {
  tonvel_bridge::Timeline t;
  t.title = "Fixture";
  t.bars = regular_bars(bars);
  t.duration_sec = static_cast<double>(bars) * 2;
  t.tracks = std::move(tracks);
  t.master.sample_rate = 48000;
  return t;
}

}  // namespace tonvel_ui::core::studio_fixtures

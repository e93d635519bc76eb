#pragma once
// The typed timeline of a compiled composition (the "timeline" member of a
// compile result): tempo, metre and bar grid, markers, tracks with their
// notes, clips, effects and automation, buses and the master strip. Plain
// values compared field by field; effect parameters compare as a map, so
// the order of "params" members does not matter. Times are seconds from the
// start; Ratio fields are exact whole notes.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/ratio.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"

namespace tonvel_bridge {

struct TimelineTempo {
  double at_sec = 0;
  double position = 0;
  double bpm = 0;
  double beat_unit = 0;
  // The tempo moves linearly from this point to the next one.
  bool ramp = false;

  bool operator==(const TimelineTempo&) const = default;
};

struct TimelineSignature {
  double at_sec = 0;
  double position = 0;
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;

  bool operator==(const TimelineSignature&) const = default;
};

struct TimelineBar {
  // 1 for the first bar.
  std::int64_t number = 0;
  double at_sec = 0;
  std::int64_t beats = 0;
  // Start of each beat, for at most the first 64 beats.
  std::vector<double> beat_sec;
  Ratio position;
  Ratio beat;

  bool operator==(const TimelineBar&) const = default;
};

struct TimelineMarker {
  std::string name;
  double at_sec = 0;

  bool operator==(const TimelineMarker&) const = default;
};

struct TimelineNote {
  // With the track, identifies the note for studio edits; bit 31 marks a
  // note added in the studio.
  std::int64_t index = 0;
  bool added = false;
  double start_sec = 0;
  double end_sec = 0;
  double pitch = 0;
  double velocity = 0;
  std::int64_t voice = 0;
  Ratio start;
  Ratio duration;
  std::int64_t span_start = 0;
  std::int64_t span_end = 0;
  std::string span_file;

  std::int64_t id() const { return index; }

  bool operator==(const TimelineNote&) const = default;
};

struct TimelineClip {
  std::string asset;
  double start_sec = 0;
  double offset_sec = 0;
  std::optional<double> length_sec;
  double gain_db = 0;

  bool operator==(const TimelineClip&) const = default;
};

struct TimelineEffect {
  std::string kind;
  std::optional<std::string> preset;
  double mix = 0;
  bool bypass = false;
  // Parameters set to a plain number, by name.
  std::map<std::string, double> params;

  bool operator==(const TimelineEffect&) const = default;
};

struct TimelineAutomationPoint {
  double at_sec = 0;
  double value = 0;
  bool step = false;

  bool operator==(const TimelineAutomationPoint&) const = default;
};

struct TimelineAutomation {
  // "gain", "pan", "effect N: param" or "instrument: param".
  std::string target;
  std::vector<TimelineAutomationPoint> points;

  bool operator==(const TimelineAutomation&) const = default;
};

struct TimelineTrack {
  std::int64_t id = 0;
  std::string name;
  // "instrument" or "audio".
  std::string kind;
  std::string instrument;
  std::string model;
  double gain_db = 0;
  double pan = 0;
  bool mute = false;
  bool solo = false;
  // A bus name, "master", or "bus N" for an undefined bus number.
  std::string output;
  std::vector<TimelineNote> notes;
  std::vector<TimelineClip> clips;
  std::vector<TimelineEffect> effects;
  std::vector<TimelineAutomation> automation;
  std::int64_t span_start = 0;
  std::int64_t span_end = 0;
  double lowest_pitch = 60;
  double highest_pitch = 72;

  bool operator==(const TimelineTrack&) const = default;
};

struct TimelineBus {
  std::int64_t id = 0;
  std::string name;
  double gain_db = 0;
  double pan = 0;
  bool mute = false;
  std::string output;
  std::vector<TimelineEffect> effects;

  bool operator==(const TimelineBus&) const = default;
};

struct TimelineMaster {
  std::int64_t sample_rate = 0;
  double gain_db = 0;
  // Absent when the limiter is off.
  std::optional<double> peak_limit_db;
  std::vector<TimelineEffect> effects;

  bool operator==(const TimelineMaster&) const = default;
};

struct Timeline {
  std::string title;
  double duration_sec = 0;
  // "C major", "F# minor"…; absent when the composition declares no key.
  std::optional<std::string> key;
  std::uint64_t seed = 0;
  std::vector<TimelineTempo> tempo;
  std::vector<TimelineSignature> signatures;
  std::vector<TimelineBar> bars;
  std::vector<TimelineMarker> markers;
  std::vector<TimelineTrack> tracks;
  std::vector<TimelineBus> buses;
  TimelineMaster master;

  bool operator==(const Timeline&) const = default;
};

[[nodiscard]] std::expected<Timeline, std::string> read_timeline(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const TimelineTempo& r);
void write_json(JsonWriter& w, const TimelineSignature& r);
void write_json(JsonWriter& w, const TimelineBar& r);
void write_json(JsonWriter& w, const TimelineMarker& r);
void write_json(JsonWriter& w, const TimelineNote& r);
void write_json(JsonWriter& w, const TimelineClip& r);
void write_json(JsonWriter& w, const TimelineEffect& r);
void write_json(JsonWriter& w, const TimelineAutomationPoint& r);
void write_json(JsonWriter& w, const TimelineAutomation& r);
void write_json(JsonWriter& w, const TimelineTrack& r);
void write_json(JsonWriter& w, const TimelineBus& r);
void write_json(JsonWriter& w, const TimelineMaster& r);
void write_json(JsonWriter& w, const Timeline& r);

std::size_t hash_value(const TimelineTempo& r);
std::size_t hash_value(const TimelineSignature& r);
std::size_t hash_value(const TimelineBar& r);
std::size_t hash_value(const TimelineMarker& r);
std::size_t hash_value(const TimelineNote& r);
std::size_t hash_value(const TimelineClip& r);
std::size_t hash_value(const TimelineEffect& r);
std::size_t hash_value(const TimelineAutomationPoint& r);
std::size_t hash_value(const TimelineAutomation& r);
std::size_t hash_value(const TimelineTrack& r);
std::size_t hash_value(const TimelineBus& r);
std::size_t hash_value(const TimelineMaster& r);
std::size_t hash_value(const Timeline& r);

}  // namespace tonvel_bridge

#pragma once
// The compiled composition: the exact, timed description of a piece that the
// evaluator builds, the studio overrides may edit once, and every later stage
// then reads shared and unchanged. Plain data; every list owns its elements
// and nothing refers into the syntax tree except spans.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/music/clip.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/music/key.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/music/strip.hpp"
#include "tonvel_ir/time/rational.hpp"
#include "tonvel_ir/time/signature.hpp"
#include "tonvel_ir/time/tempo.hpp"

namespace tonvel_ir::music {

enum class TrackKind : std::uint8_t { Instrument, Audio };

// "instrument" or "audio".
std::string_view track_kind_name(TrackKind kind);

struct Track {
  // Index in the program's tracks.
  std::uint32_t id = 0;
  std::string name;
  TrackKind kind = TrackKind::Instrument;
  // Absent on audio tracks.
  std::optional<InstrumentSpec> instrument;
  double gain_db = 0.0;
  double pan = 0.0;
  bool mute = false;
  bool solo = false;
  std::vector<EffectSpec> effects;
  std::vector<Send> sends;
  Output output;
  // Sorted by sounding start, then pitch, then creation order.
  std::vector<NoteEvent> notes;
  std::vector<AudioClip> clips;
  std::vector<AutomationLane> automation;
  // Semitones by which the engraved part transposes; 0 for none.
  std::int32_t score_transposition = 0;
  diag::Span span;

  bool operator==(const Track&) const = default;
};

// A bus has no solo.
struct Bus {
  // Index in the program's buses.
  std::uint32_t id = 0;
  std::string name;
  double gain_db = 0.0;
  double pan = 0.0;
  bool mute = false;
  std::vector<EffectSpec> effects;
  std::vector<Send> sends;
  Output output;
  std::vector<AutomationLane> automation;
  diag::Span span;

  bool operator==(const Bus&) const = default;
};

struct MasterSpec {
  std::uint32_t sample_rate = 48000;
  double gain_db = 0.0;
  // Ceiling of the master limiter in dBFS; absent when the limiter is off.
  std::optional<double> peak_limit_db = -1.0;
  std::vector<EffectSpec> effects;
  std::vector<AutomationLane> automation;

  bool operator==(const MasterSpec&) const = default;
};

struct Marker {
  std::string name;
  time::Rational at;
  double at_sec = 0.0;
  diag::Span span;

  bool operator==(const Marker&) const = default;
};

struct ProgramStats {
  std::uint32_t tracks = 0;
  std::uint64_t notes = 0;
  // Points of every lane of tracks, buses and the master.
  std::uint64_t automation_points = 0;
  // Most notes sounding at once, over all tracks together.
  std::uint32_t max_polyphony = 0;
  double duration_sec = 0.0;

  bool operator==(const ProgramStats&) const = default;
};

struct Program {
  std::uint32_t ir_version = 1;
  std::string language_version = "0.1";
  std::string title;
  std::uint64_t seed = 0;
  double tuning_hz = 440.0;
  std::optional<Key> key;
  time::TempoMap tempo_map;
  std::vector<time::SignaturePoint> signatures;
  std::vector<Track> tracks;
  std::vector<Bus> buses;
  MasterSpec master;
  // In position order.
  std::vector<Marker> markers;
  // Set by refresh_stats.
  time::Rational end;
  double end_sec = 0.0;
  ProgramStats stats;

  // The program every composition starts from: 120 bpm in quarters and 4/4
  // at 0, A4 at 440 Hz, master at 48000 Hz with its limiter at -1 dBFS, no
  // tracks, buses or markers.
  static Program empty(std::string_view title);

  // Recomputes end, end_sec and stats from the tracks, buses and master.
  // A note whose exact end does not fit a Rational is left out of `end`.
  void refresh_stats();

  bool operator==(const Program&) const = default;
};

}  // namespace tonvel_ir::music

#pragma once
// The composition under construction: the musical cursor of a statement
// list, the mixer strips, tracks, notes, clips and automation lanes that the
// statements collect, and the composition-level settings. Everything here is
// turned into program records only when the composition ends.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exec/pending_notes.hpp"
#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/music/strip.hpp"
#include "tonvel_ir/time/rational.hpp"
#include "tonvel_parser/statement_words.hpp"

namespace tonvel_semantics::exec {

using tonvel_ir::diag::Span;
using tonvel_ir::time::Rational;

// Where a statement list runs; the byte value is fixed.
enum class ExecContext : uint8_t { Composition, InstrumentTrack, AudioTrack, Bus, Master };

// "a composition", "an instrument track", … as used in messages.
const char* context_text(ExecContext ctx);

// The bit of the statement words' places that stands for `ctx`.
constexpr tonvel_parser::Places place_bit_of(ExecContext ctx) {
  using tonvel_parser::Place;
  constexpr Place kPlaces[] = {Place::Composition, Place::InstrumentTrack, Place::AudioTrack,
                               Place::Bus, Place::Master};
  return tonvel_parser::place_bit(kPlaces[static_cast<size_t>(ctx)]);
}

struct Cursor {
  bool swing_active = false;
  Rational swing_ratio{1, 2};
  Rational swing_unit{1, 8};
  // Whole notes from the start of the composition.
  Rational position{0, 1};
  // Semitones added to every pitch played.
  double transposition = 0.0;
  // Product of the enclosing tuplet factors.
  Rational time_scale{1, 1};
  uint32_t voice = 0;
};

struct PendingSend {
  std::string bus;
  Span span;
  double gain_db = 0.0;
  bool pre_fader = false;
};

struct LanePoint {
  Rational position;
  double value = 0.0;
  tonvel_ir::music::Curve curve = tonvel_ir::music::Curve::Linear;
};

struct PendingLane {
  std::vector<LanePoint> points;
  tonvel_ir::music::AutomationTarget target;
  Span span;
};

struct OutputName {
  std::string bus;
  Span span;
};

// A mixer strip under construction.
struct Strip {
  std::vector<tonvel_ir::music::EffectSpec> effects;
  std::vector<PendingSend> sends;
  std::vector<PendingLane> lanes;
  // Absent means the master.
  std::optional<OutputName> output;
  double gain_db = 0.0;
  double pan = 0.0;
  bool mute = false;
  bool solo = false;
};

struct PendingClip {
  bool length_given = false;
  double length_sec = 0.0;
  std::string asset;
  Rational position;
  double offset_sec = 0.0;
  double gain_db = 0.0;
  double fade_in_sec = 0.0;
  double fade_out_sec = 0.0;
  Span span;
};

enum class TrackKind : uint8_t { Instrument, Audio };

struct TrackBuild {
  std::string name;
  Span name_span;
  TrackKind kind = TrackKind::Instrument;
  std::shared_ptr<const tonvel_ir::music::InstrumentSpec> instrument;
  bool has_range = false;
  uint8_t range_low = 0;
  uint8_t range_high = 127;
  Strip strip;
  PendingNotes notes;
  // The swing delays and bend curves of the notes that have one; entry 0 is
  // none. Notes played by one statement share an entry.
  std::vector<Rational> swing_delays = std::vector<Rational>(1, Rational{0, 1});
  std::vector<tonvel_ir::music::BendCurve> bends = std::vector<tonvel_ir::music::BendCurve>(1);
  // The program notes, once the body has run (see place_notes).
  std::vector<tonvel_ir::music::NoteEvent> placed;
  // The span of the note whose exact time overflowed, if one did.
  std::optional<Span> overflow;
  std::vector<PendingClip> clips;
  // (voice, pitch) → index of the note waiting for its continuation.
  std::map<std::pair<uint32_t, double>, size_t> ties;
  Rational default_duration{1, 4};
  double default_velocity = 0.8;
  tonvel_ir::music::Articulation default_articulation = tonvel_ir::music::Articulation::Normal;
  uint32_t index = 0;
  uint32_t voice_counter = 0;
  uint32_t range_warnings = 0;
  int32_t score_transposition = 0;
  Span span;
};

struct TempoEvent {
  enum class Kind : uint8_t { Set, RampStart, RampEnd };
  Kind kind = Kind::Set;
  double bpm = 120.0;
  Rational position;
  Span span;
};

struct BusBuild {
  std::string name;
  Span name_span;
  Strip strip;
  Span span;
};

struct MarkerBuild {
  std::string name;
  Rational position;
  Span span;
};

// The composition-level state, reset by run_composition.
struct Comp {
  bool swing_active = false;
  Rational swing_ratio{1, 2};
  Rational swing_unit{1, 8};
  bool limiter = true;
  double ceiling_db = -1.0;
  std::string title;
  Span title_span;
  std::vector<TempoEvent> tempo_events;
  std::vector<TrackBuild> tracks;
  std::vector<BusBuild> buses;
  Strip master;
  std::vector<MarkerBuild> markers;
  uint64_t seed = 0;
  double tuning = 440.0;
  uint32_t sample_rate = 48000;
};

}  // namespace tonvel_semantics::exec

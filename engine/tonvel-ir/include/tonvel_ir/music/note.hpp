#pragma once
// One note of an instrument track.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/time/rational.hpp"

namespace tonvel_ir::music {

enum class Articulation : std::uint8_t {
  Normal,
  Legato,
  Staccato,
  Staccatissimo,
  Tenuto,
  Marcato,
  Accent,
  Pizzicato,
  Tremolo,
};

// "normal", "legato", … "tremolo".
std::string_view articulation_name(Articulation articulation);

struct BendPoint {
  // Seconds after the note's start.
  double offset_sec = 0.0;
  double semitones = 0.0;

  bool operator==(const BendPoint&) const = default;
};

struct NoteEvent {
  // Track id × 2^32 + the note's index in its track.
  std::uint64_t id = 0;
  // Where it sounds and for how long, in whole notes.
  time::Rational start;
  time::Rational duration;
  // Position and length as written.
  time::Rational notated_start;
  time::Rational notated_duration;
  double start_sec = 0.0;
  double end_sec = 0.0;
  // MIDI note number; fractional for microtonal pitches.
  double pitch = 60.0;
  // 0 to 1.
  float velocity = 0.8f;
  std::uint32_t voice = 0;
  Articulation articulation = Articulation::Normal;
  bool tied_from_previous = false;
  std::vector<BendPoint> bend;
  diag::Span span;

  bool operator==(const NoteEvent&) const = default;
};

}  // namespace tonvel_ir::music

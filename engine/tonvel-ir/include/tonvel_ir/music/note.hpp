#pragma once
// One note of an instrument track.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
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

// The pitch-bend curve of a note, its points in time order. Hardly any note
// bends, and a composition may hold a million notes, so the points live out
// of line and a curve without points is a single null pointer. Copies are
// deep, like a vector's.
class BendCurve {
 public:
  BendCurve() = default;
  explicit BendCurve(std::vector<BendPoint> points);
  BendCurve(std::initializer_list<BendPoint> points) : BendCurve(std::vector<BendPoint>(points)) {}
  BendCurve(const BendCurve& other);
  BendCurve& operator=(const BendCurve& other);
  BendCurve(BendCurve&&) noexcept = default;
  BendCurve& operator=(BendCurve&&) noexcept = default;
  ~BendCurve() = default;

  bool empty() const { return points_ == nullptr; }
  std::size_t size() const { return points_ ? points_->size() : 0; }
  const BendPoint* begin() const { return points_ ? points_->data() : nullptr; }
  const BendPoint* end() const { return points_ ? points_->data() + points_->size() : nullptr; }
  const BendPoint& operator[](std::size_t i) const { return (*points_)[i]; }

  bool operator==(const BendCurve& other) const;

 private:
  // Null when there are no points, never an empty vector.
  std::unique_ptr<const std::vector<BendPoint>> points_;
};

// The fields are ordered so that the record packs tightly: a note is 128
// bytes on 64-bit systems.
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
  BendCurve bend;
  diag::Span span;
  Articulation articulation = Articulation::Normal;
  bool tied_from_previous = false;

  bool operator==(const NoteEvent&) const = default;
};

}  // namespace tonvel_ir::music

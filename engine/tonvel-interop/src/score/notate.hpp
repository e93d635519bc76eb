#pragma once
// Writing a duration as note values a score can show: whole down to 128th
// notes with up to two dots, inside a 3:2, 5:4 or 7:4 tuplet where the
// duration needs one, and cut down to a multiple of a 128th where nothing
// fits. Greedy, longest value first, so a duration always reads the same way.

#include <optional>
#include <vector>

#include "tonvel_interop/score/score.hpp"

namespace tonvel_interop::score {

// One written value of a split duration.
struct NotatedPiece {
  // The real length: inside a tuplet, the scaled one (1/12 for a triplet
  // eighth).
  Rational duration;
  NoteType note_type = NoteType::Quarter;
  std::uint8_t dots = 0;
  std::optional<Tuplet> tuplet;

  bool operator==(const NotatedPiece&) const = default;
};

// Appends the pieces of d (plain values, dotted values, tuplets) and returns
// what could not be written: 0 when everything fitted, else the part of d
// lost to quantisation.
Rational split_notatable(Rational d, std::vector<NotatedPiece>& pieces);

// Appends the pieces of d as plain and dotted values without tuplet and
// returns the remainder below a 128th.
Rational split_binary(Rational d, std::vector<NotatedPiece>& pieces);

}  // namespace tonvel_interop::score

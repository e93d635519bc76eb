/*
 * Gives the lowercase names the score's enums are written with, and the length of each note type
 * as a fraction of a whole note. Each name switch returns for every listed enumerator, so only a
 * value outside them reaches tonvel_base::internal_fault.
 */
#include "tonvel_interop/score/score.hpp"

#include "tonvel_base/fault.hpp"

namespace tonvel_interop::score {

std::string_view note_type_name(NoteType type) {
  switch (type) {
    case NoteType::Whole: return "whole";
    case NoteType::Half: return "half";
    case NoteType::Quarter: return "quarter";
    case NoteType::Eighth: return "eighth";
    case NoteType::Sixteenth: return "sixteenth";
    case NoteType::ThirtySecond: return "thirty_second";
    case NoteType::SixtyFourth: return "sixty_fourth";
    case NoteType::OneTwentyEighth: return "one_twenty_eighth";
  }
  tonvel_base::internal_fault("unknown note type");
}

std::string_view beam_name(Beam beam) {
  switch (beam) {
    case Beam::None: return "none";
    case Beam::Begin: return "begin";
    case Beam::Continue: return "continue";
    case Beam::End: return "end";
  }
  tonvel_base::internal_fault("unknown beam");
}

std::string_view clef_name(Clef clef) {
  switch (clef) {
    case Clef::Treble: return "treble";
    case Clef::Bass: return "bass";
    case Clef::Alto: return "alto";
    case Clef::Percussion: return "percussion";
  }
  tonvel_base::internal_fault("unknown clef");
}

// Type value v gives 1/2^v, so type 3 is 1/8 and type 7, the shortest value written, is 1/128.
Rational note_type_length(NoteType type) {
  return Rational{1, std::int64_t{1} << static_cast<int>(type)};
}

}  // namespace tonvel_interop::score

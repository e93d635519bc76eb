/*
 * Maps each musical mode to its lowercase, underscore-joined name. A value that matches no case
 * ends in internal_fault.
 */
#include "tonvel_ir/music/key.hpp"

#include "tonvel_base/fault.hpp"

namespace tonvel_ir::music {

std::string_view mode_name(Mode mode) {
  switch (mode) {
    case Mode::Major: return "major";
    case Mode::Minor: return "minor";
    case Mode::Dorian: return "dorian";
    case Mode::Phrygian: return "phrygian";
    case Mode::Lydian: return "lydian";
    case Mode::Mixolydian: return "mixolydian";
    case Mode::Locrian: return "locrian";
    case Mode::HarmonicMinor: return "harmonic_minor";
    case Mode::MelodicMinor: return "melodic_minor";
    case Mode::PentatonicMajor: return "pentatonic_major";
    case Mode::PentatonicMinor: return "pentatonic_minor";
    case Mode::Blues: return "blues";
    case Mode::WholeTone: return "whole_tone";
    case Mode::Chromatic: return "chromatic";
  }
  // Reached only by a value that no case names, such as an out-of-range integer cast to Mode.
  tonvel_base::internal_fault("unknown mode");
}

}  // namespace tonvel_ir::music

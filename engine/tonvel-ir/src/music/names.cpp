// The document names of the program's enumerations.

#include "tonvel_ir/music/key.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_ir/music/strip.hpp"
#include "tonvel_ir/util/fault.hpp"

namespace tonvel_ir::music {

// Gives the document name of a mode; for example, Mode::HarmonicMinor gives "harmonic_minor".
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
  // Reached only when the value matches no case, such as an integer cast to Mode that lies outside
  // its enumerators.
  util::internal_fault("unknown mode");
}

// Gives the name written under a note's "articulation" key; for example,
// Articulation::Staccatissimo gives "staccatissimo".
std::string_view articulation_name(Articulation articulation) {
  switch (articulation) {
    case Articulation::Normal: return "normal";
    case Articulation::Legato: return "legato";
    case Articulation::Staccato: return "staccato";
    case Articulation::Staccatissimo: return "staccatissimo";
    case Articulation::Tenuto: return "tenuto";
    case Articulation::Marcato: return "marcato";
    case Articulation::Accent: return "accent";
    case Articulation::Pizzicato: return "pizzicato";
    case Articulation::Tremolo: return "tremolo";
  }
  // An articulation value that no case names ends here.
  util::internal_fault("unknown articulation");
}

// Gives the name written under an automation point's "curve" key.
std::string_view curve_name(Curve curve) {
  switch (curve) {
    case Curve::Step: return "step";
    case Curve::Linear: return "linear";
    case Curve::Exponential: return "exponential";
  }
  util::internal_fault("unknown curve");
}

// Gives the name written under a track's "kind" key, either "instrument" or "audio".
std::string_view track_kind_name(TrackKind kind) {
  switch (kind) {
    case TrackKind::Instrument: return "instrument";
    case TrackKind::Audio: return "audio";
  }
  util::internal_fault("unknown track kind");
}

}  // namespace tonvel_ir::music

#include "tonvel_ir/music/note.hpp"

#include "tonvel_ir/util/fault.hpp"

namespace tonvel_ir::music {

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
  util::internal_fault("unknown articulation");
}

}  // namespace tonvel_ir::music

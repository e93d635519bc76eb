#include "drum_kit.hpp"

namespace tonvel_interop {

const Drum* drum_of(const tonvel_ir::music::Track& track) {
  if (!track.instrument) return nullptr;
  for (const Drum& d : kDrums) {
    if (track.instrument->model == d.model) return &d;
  }
  return nullptr;
}

}  // namespace tonvel_interop

/*
 * Looks up a drum engine by model with a linear scan of kDrums; a track with no instrument has no
 * drum.
 */
#include "drum_kit.hpp"

namespace tonvel_interop {

const Drum* drum_by_model(std::string_view model) {
  for (const Drum& d : kDrums) {
    if (d.model == model) return &d;
  }
  return nullptr;
}

const Drum* drum_of(const tonvel_ir::music::Track& track) {
  return track.instrument ? drum_by_model(track.instrument->model) : nullptr;
}

}  // namespace tonvel_interop

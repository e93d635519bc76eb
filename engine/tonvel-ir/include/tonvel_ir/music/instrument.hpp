#pragma once
// The instrument of an instrument track. Presets named in the source are
// already applied into `params`; the record keeps no preset name. Copies are
// deep: parameter map and patch included.

#include <optional>
#include <string>

#include "tonvel_ir/music/params.hpp"
#include "tonvel_ir/patch/patch_spec.hpp"

namespace tonvel_ir::music {

struct InstrumentSpec {
  // The instrument definition's name, or the engine's when the track names
  // an engine directly.
  std::string name;
  // A registry engine model.
  std::string model;
  ParamMap params;
  // The node graph of a patch instrument; absent for other engines.
  std::optional<patch::PatchSpec> patch;

  bool operator==(const InstrumentSpec&) const = default;
};

}  // namespace tonvel_ir::music

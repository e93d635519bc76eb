#pragma once
// The resolved parameter set of one instrument: one entry per descriptor
// parameter, in descriptor order. Engines find a parameter's position by
// name once, at build time, and read the entry on the audio thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_instruments::params {

struct Resolved {
  // Descriptor default, then the preset's value, then the `InstrumentSpec`'s
  // (clamped); `Instrument::set_param` overwrites entries later.
  std::vector<float> values;
  // For choice parameters, the position of the selected choice; 0 otherwise.
  std::vector<size_t> choices;
  // The parameter names, copied from the descriptor.
  std::vector<std::string> names;

  // Position of the first parameter with this name. A name the descriptor
  // does not declare is a fault in the engine's own code: it raises the
  // internal fault "engine parameter '<name>' is not declared". Not for the
  // audio thread.
  size_t index(std::string_view name) const;
  float value(std::string_view name) const { return values[index(name)]; }
  size_t choice(std::string_view name) const { return choices[index(name)]; }
};

}  // namespace tonvel_instruments::params

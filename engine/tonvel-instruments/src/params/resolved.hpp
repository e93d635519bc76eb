#pragma once
// The resolved parameter set of one instrument: one entry per descriptor
// parameter, in descriptor order. An engine's descriptor is its parameter
// table, so the engine reads an entry by its Param enumerator.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tonvel_dsp/params/param_table.hpp"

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
  // does not declare raises the internal fault "engine parameter '<name>' is
  // not declared". Not for the audio thread.
  size_t index(std::string_view name) const;
  float value(std::string_view name) const { return values[index(name)]; }
  size_t choice(std::string_view name) const { return choices[index(name)]; }

  // The entry of an engine's parameter.
  template <typename P>
    requires std::is_enum_v<P>
  float value(P id) const {
    return values[tonvel_dsp::params::index(id)];
  }
  template <typename P>
    requires std::is_enum_v<P>
  size_t choice(P id) const {
    return choices[tonvel_dsp::params::index(id)];
  }
};

}  // namespace tonvel_instruments::params

#pragma once
// The name of the selected alternative of a choice parameter, read at build
// time so that engines compare choices by name rather than by position.

#include <string_view>

#include "params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::common {

// Empty when the position lies outside the parameter's choices.
template <typename P>
std::string_view selected_choice(const tonvel_ir::registry::EngineDesc& desc,
                                 const params::Resolved& resolved, P id) {
  const size_t i = tonvel_dsp::params::index(id);
  if (i >= desc.params.size()) return {};
  const auto& choices = desc.params[i].choices;
  const size_t pos = resolved.choices[i];
  return pos < choices.size() ? std::string_view(choices[pos]) : std::string_view();
}

}  // namespace tonvel_instruments::engines::common

#pragma once
// The name of the selected choice of a choice parameter, read at build time
// so that engines compare choices by name rather than by position.

#include <string_view>

#include "tonvel_instruments/params/resolved.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::common {

// Empty when the descriptor has no such choice parameter or the position
// lies outside its choices.
inline std::string_view selected_choice(const tonvel_ir::registry::EngineDesc& desc,
                                        const params::Resolved& resolved, std::string_view name) {
  const size_t i = resolved.index(name);
  if (i >= desc.params.size()) return {};
  const auto& choices = desc.params[i].choices;
  const size_t pos = resolved.choices[i];
  return pos < choices.size() ? std::string_view(choices[pos]) : std::string_view();
}

}  // namespace tonvel_instruments::engines::common

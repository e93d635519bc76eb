/*
 * Finds a parameter's position by linear name search, and raises an internal fault for names the
 * descriptor never declared.
 */
#include "params/resolved.hpp"

#include "tonvel_base/fault.hpp"

namespace tonvel_instruments::params {

size_t Resolved::index(std::string_view name) const {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  tonvel_base::internal_fault("engine parameter '" + std::string(name) + "' is not declared");
}

}  // namespace tonvel_instruments::params

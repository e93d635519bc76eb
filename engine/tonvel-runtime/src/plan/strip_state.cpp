#include "tonvel_runtime/plan/strip_state.hpp"

#include <cmath>
#include <numbers>

#include "tonvel_base/fault.hpp"

namespace tonvel_runtime::plan {

StripGains StripState::target_gains(bool any_solo) const {
  const double g =
      silent(any_solo) ? 0.0 : std::pow(10.0, static_cast<double>(effective_gain_db()) / 20.0);
  if (!has_pan) return {static_cast<float>(g), static_cast<float>(g)};
  const float p = tonvel_base::clamp(live_pan ? *live_pan : auto_pan ? *auto_pan : pan, -1.0f,
                                         1.0f);
  const double angle = (static_cast<double>(p) + 1.0) * std::numbers::pi / 4.0;
  return {static_cast<float>(g * std::cos(angle)), static_cast<float>(g * std::sin(angle))};
}

}  // namespace tonvel_runtime::plan

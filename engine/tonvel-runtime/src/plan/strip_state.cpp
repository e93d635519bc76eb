#include "tonvel_runtime/plan/strip_state.hpp"

#include <bit>
#include <cmath>
#include <numbers>

#include "tonvel_base/fault.hpp"

namespace tonvel_runtime::plan {

namespace {

// The pan in force before it is clamped: live, else lane, else the program's.
float pan_setting(const StripState& s) { return s.live_pan ? *s.live_pan : s.auto_pan ? *s.auto_pan : s.pan; }

}  // namespace

StripGains StripState::target_gains(bool any_solo) const {
  const double g =
      silent(any_solo) ? 0.0 : std::pow(10.0, static_cast<double>(effective_gain_db()) / 20.0);
  if (!has_pan) return {static_cast<float>(g), static_cast<float>(g)};
  const float p = tonvel_base::clamp(pan_setting(*this), -1.0f, 1.0f);
  const double angle = (static_cast<double>(p) + 1.0) * std::numbers::pi / 4.0;
  return {static_cast<float>(g * std::cos(angle)), static_cast<float>(g * std::sin(angle))};
}

StripGains StripState::remembered_target_gains(bool any_solo) {
  // has_pan and the pan law never change; everything else target_gains
  // reads is in the key.
  const bool now_silent = silent(any_solo);
  const auto gain_bits = std::bit_cast<std::uint32_t>(effective_gain_db());
  const auto pan_bits = std::bit_cast<std::uint32_t>(pan_setting(*this));
  TargetMemo& m = target_memo;
  if (!m.valid || m.silent != now_silent || m.gain_db_bits != gain_bits || m.pan_bits != pan_bits) {
    m = TargetMemo{.valid = true,
                   .silent = now_silent,
                   .gain_db_bits = gain_bits,
                   .pan_bits = pan_bits,
                   .gains = target_gains(any_solo)};
  }
  return m.gains;
}

}  // namespace tonvel_runtime::plan

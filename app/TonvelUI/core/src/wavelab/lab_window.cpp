#include "tonvel_ui/core/wavelab/lab_window.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonvel_ui::core {

std::vector<float> LabWindow::mono() const {
  const std::size_t n = std::min(left.size(), right.size());
  std::vector<float> out(left.size(), 0.0f);
  for (std::size_t i = 0; i < n; ++i) out[i] = (left[i] + right[i]) * 0.5f;
  return out;
}

bool LabWindow::is_silent() const {
  const std::size_t n = left.size();
  const std::size_t r = std::min(n, right.size());
  // A NaN compares false and so never counts as sound.
  for (std::size_t i = 0; i < n; ++i)
    if (std::fabs(left[i]) > kSilenceLevel) return false;
  for (std::size_t i = 0; i < r; ++i)
    if (std::fabs(right[i]) > kSilenceLevel) return false;
  return true;
}

std::int64_t LabWindow::end() const {
  // No source counts that far (a live tap would take millennia), but a
  // stamp is never read as a negative count.
  constexpr auto kLast = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
  const auto at = static_cast<std::int64_t>(std::min(stamp, kLast));
  return is_live ? at : at + static_cast<std::int64_t>(left.size());
}

}  // namespace tonvel_ui::core

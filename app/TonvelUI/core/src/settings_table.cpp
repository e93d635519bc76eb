/*
 * Reads stored preferences through their table rows, using each row's fallback when nothing is
 * stored or the stored value is not accepted.
 */
#include "tonvel_ui/core/settings_table.hpp"

#include <cmath>

namespace tonvel_ui::core {

bool read_setting(const FlagSetting& row, std::optional<bool> stored) { return stored.value_or(row.fallback); }

double read_setting(const NumberSetting& row, std::optional<double> stored) {
  if (!stored) return row.fallback;
  double v = *stored;
  // Depending on the row, a NaN either falls back or is treated as the row's minimum; an infinity
  // is replaced here only under the fallback policy, otherwise it goes on to the offered check or
  // the clamp.
  if (std::isnan(v)) {
    if (row.non_finite == NonFinite::fallback) return row.fallback;
    v = row.min;
  } else if (std::isinf(v) && row.non_finite == NonFinite::fallback) {
    return row.fallback;
  }
  if (row.offered != nullptr) return row.offered(v) ? v : row.fallback;
  // Written so that the bounds win over anything between them.
  v = v >= row.min ? std::min(v, row.max) : row.min;
  return row.whole ? std::round(v) : v;
}

std::optional<std::string> picked_setting(const TextSetting& row, std::optional<std::string_view> stored) {
  if (!stored) return std::string(row.fallback);
  // A stored text the row does not offer gives nullopt, so callers can tell a rejected value from
  // an absent one.
  if (row.offered != nullptr && !row.offered(*stored)) return std::nullopt;
  return std::string(*stored);
}

std::string read_setting(const TextSetting& row, std::optional<std::string_view> stored) {
  return picked_setting(row, stored).value_or(std::string(row.fallback));
}

}  // namespace tonvel_ui::core

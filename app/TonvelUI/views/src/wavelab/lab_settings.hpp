#pragma once
// The live displays' settings as stored: a number kept in the range its
// control offers (a value that is no number reads as the default), a size
// among those offered (any other reads as the default), a flag.

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::views::lab_settings {

inline double number(const models::SettingsStore& settings, const QString& key, double fallback, double min,
                     double max) {
  const std::optional<double> v = settings.number(key);
  if (!v || std::isnan(*v)) return fallback;
  return std::clamp(*v, min, max);
}

inline std::int64_t whole(const models::SettingsStore& settings, const QString& key, std::int64_t fallback,
                          std::int64_t min, std::int64_t max) {
  return static_cast<std::int64_t>(
      std::llround(number(settings, key, static_cast<double>(fallback), static_cast<double>(min), static_cast<double>(max))));
}

inline std::int64_t offered(const models::SettingsStore& settings, const QString& key, std::int64_t fallback,
                            std::span<const std::int64_t> values) {
  const std::optional<double> v = settings.number(key);
  if (!v) return fallback;
  for (const std::int64_t value : values)
    if (*v == static_cast<double>(value)) return value;
  return fallback;
}

inline bool flag(const models::SettingsStore& settings, const QString& key, bool fallback) {
  return settings.boolean(key).value_or(fallback);
}

}  // namespace tonvel_ui::views::lab_settings

#include "tonvel_ui/models/settings_store.hpp"

#include <charconv>
#include <string>

namespace tonvel_ui::models {

std::optional<double> SettingsStore::number(const QString& key) const {
  const std::optional<QVariant> v = value(key);
  if (!v) return std::nullopt;
  switch (v->typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return v->toDouble();
    case QMetaType::QString: {
      const std::string text = v->toString().trimmed().toStdString();
      double out = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
      return out;
    }
    default:
      return std::nullopt;
  }
}

std::optional<bool> SettingsStore::boolean(const QString& key) const {
  const std::optional<QVariant> v = value(key);
  if (!v) return std::nullopt;
  if (v->typeId() == QMetaType::Bool) return v->toBool();
  const QString text = v->toString().trimmed().toLower();
  if (text == "yes" || text == "true" || text == "1") return true;
  if (text == "no" || text == "false" || text == "0") return false;
  return std::nullopt;
}

}  // namespace tonvel_ui::models

/*
 * Reads and writes typed settings over a store of QVariant values keyed by QString. number,
 * boolean and stored_text turn a raw value into an optional of the wanted type, with nullopt for a
 * value that is missing or cannot be read that way. The read overloads pass that optional,
 * together with the row, to core::read_setting, which decides the final value. write stores flags
 * and text unchanged, and stores numbers as rounded 64-bit integers when row.whole is set and as
 * doubles otherwise.
 */
#include "tonvel_ui/models/settings_store.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "tonvel_base/saturate.hpp"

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
      // Every numeric variant type is widened to double.
      return v->toDouble();
    case QMetaType::QString: {
      // Surrounding whitespace is trimmed first, so " 2.5 " still reads as 2.5.
      const std::string text = v->toString().trimmed().toStdString();
      double out = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
      // The whole trimmed text must be consumed: "0x10" stops at the x and gives nullopt, while
      // "1e3" gives 1000.
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
      return out;
    }
    default:
      // Booleans and every other variant type do not count as numbers.
      return std::nullopt;
  }
}

std::optional<bool> SettingsStore::boolean(const QString& key) const {
  const std::optional<QVariant> v = value(key);
  if (!v) return std::nullopt;
  if (v->typeId() == QMetaType::Bool) return v->toBool();
  // The match ignores case and surrounding spaces: " Yes " reads as true, and "2" or "on" reads as
  // nullopt.
  const QString text = v->toString().trimmed().toLower();
  if (text == "yes" || text == "true" || text == "1") return true;
  if (text == "no" || text == "false" || text == "0") return false;
  return std::nullopt;
}

std::optional<std::string> SettingsStore::stored_text(std::string_view key) const {
  // The key is converted from Latin-1.
  const std::optional<QVariant> v = value(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())));
  // A stored value that cannot become text reads as missing.
  if (!v || !v->canConvert<QString>()) return std::nullopt;
  return v->toString().toStdString();
}

bool SettingsStore::read(const core::FlagSetting& row) const { return core::read_setting(row, boolean(setting_key(row))); }

double SettingsStore::read(const core::NumberSetting& row) const {
  return core::read_setting(row, number(setting_key(row)));
}

QString SettingsStore::read(const core::TextSetting& row) const {
  return QString::fromStdString(core::read_setting(row, stored_text(row.key)));
}

std::optional<QString> SettingsStore::picked(const core::TextSetting& row) const {
  const auto picked = core::picked_setting(row, stored_text(row.key));
  if (!picked) return std::nullopt;
  return QString::fromStdString(*picked);
}

// Unlike read, this returns nullopt when nothing is stored, and only a stored value goes through
// core::read_setting.
std::optional<QString> SettingsStore::given(const core::TextSetting& row) const {
  const auto stored = stored_text(row.key);
  if (!stored) return std::nullopt;
  return QString::fromStdString(core::read_setting(row, stored));
}

void SettingsStore::write(const core::FlagSetting& row, bool value) { set_value(setting_key(row), value); }

void SettingsStore::write(const core::NumberSetting& row, double value) {
  if (row.whole) {
    // std::round sends 2.5 to 3 and -2.5 to -3 before the conversion to a 64-bit integer.
    set_value(setting_key(row), static_cast<qlonglong>(tonvel_base::saturating_cast<std::int64_t>(std::round(value))));
  } else {
    set_value(setting_key(row), value);
  }
}

void SettingsStore::write(const core::TextSetting& row, const QString& value) { set_value(setting_key(row), value); }

}  // namespace tonvel_ui::models

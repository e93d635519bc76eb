#pragma once
// The user's stored settings as the models read and write them. The
// application puts QSettings (with the command line's overlay) behind it;
// tests use a map.

#include <QString>
#include <QVariant>
#include <map>
#include <optional>

namespace tonvel_ui::models {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<QVariant> value(const QString& key) const = 0;
  virtual void set_value(const QString& key, const QVariant& value) = 0;

  // A stored number, read without the locale: a double, an integer, or a
  // text that parses as one. None for anything else.
  std::optional<double> number(const QString& key) const;
  // A stored Bool: YES/NO, true/false or 1/0 in any case. None for anything else.
  std::optional<bool> boolean(const QString& key) const;
};

class MemorySettings final : public SettingsStore {
 public:
  std::map<QString, QVariant> values;

  std::optional<QVariant> value(const QString& key) const override {
    auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<QVariant>(it->second);
  }
  void set_value(const QString& key, const QVariant& v) override { values[key] = v; }
};

}  // namespace tonvel_ui::models

#pragma once
// The user's stored settings as the models read and write them. The
// application puts QSettings (with the command line's overlay) behind it;
// tests use a map. Every write is announced, so that a setting shared by
// several windows (the master waveform, the editor's theme) follows in all
// of them at once.
//
// A setting is read and written by its row of the settings table
// (core/settings_table.hpp): read(core::settings::kConsoleHeight) is the
// stored or overlaid value clamped into the row's range, or its default.

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>

#include "tonvel_ui/core/settings_table.hpp"

namespace tonvel_ui::models {

class SettingsStore : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual std::optional<QVariant> value(const QString& key) const = 0;
  // Stores the value and emits valueChanged(key), also when it is the
  // value already stored.
  virtual void set_value(const QString& key, const QVariant& value) = 0;

  // A stored number, read without the locale: a double, an integer, or a
  // text that parses as one. None for anything else.
  std::optional<double> number(const QString& key) const;
  // A stored Bool: YES/NO, true/false or 1/0 in any case. None for anything else.
  std::optional<bool> boolean(const QString& key) const;

  // A setting as its row reads it.
  bool read(const core::FlagSetting& row) const;
  double read(const core::NumberSetting& row) const;
  QString read(const core::TextSetting& row) const;
  // The text a picker of the setting marks: none for a stored text the row
  // does not offer (core::picked_setting).
  std::optional<QString> picked(const core::TextSetting& row) const;
  // A text as its row reads it when one is stored or given on the command
  // line (the empty text too); none when the key is not set at all.
  std::optional<QString> given(const core::TextSetting& row) const;
  // Stores a setting under its row's key: a flag as a Bool, a number as a
  // double (a whole one as an integer), a text as it is.
  void write(const core::FlagSetting& row, bool value);
  void write(const core::NumberSetting& row, double value);
  void write(const core::TextSetting& row, const QString& value);

 signals:
  void valueChanged(const QString& key);

 private:
  std::optional<std::string> stored_text(std::string_view key) const;
};

// The key a setting is stored under (keys are ASCII).
template <typename Row>
QString setting_key(const Row& row) {
  return QLatin1String(row.key.data(), static_cast<qsizetype>(row.key.size()));
}

// Whether a key announced by valueChanged is the setting's.
template <typename Row>
bool is_setting(const QString& key, const Row& row) {
  return key == QLatin1String(row.key.data(), static_cast<qsizetype>(row.key.size()));
}

// Whether a key announced by valueChanged is one of these settings'.
template <typename... Rows>
bool is_any_setting(const QString& key, const Rows&... rows) {
  return (is_setting(key, rows) || ...);
}

class MemorySettings final : public SettingsStore {
 public:
  std::map<QString, QVariant> values;

  std::optional<QVariant> value(const QString& key) const override {
    auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<QVariant>(it->second);
  }
  void set_value(const QString& key, const QVariant& v) override {
    values[key] = v;
    emit valueChanged(key);
  }
};

}  // namespace tonvel_ui::models

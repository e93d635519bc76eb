#pragma once
// The user's stored settings as the models read and write them. The
// application puts QSettings (with the command line's overlay) behind it;
// tests use a map. Every write is announced, so that a setting shared by
// several windows (the master waveform, the editor's theme) follows in all
// of them at once.

#include <QObject>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>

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

 signals:
  void valueChanged(const QString& key);
};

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

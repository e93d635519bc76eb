#pragma once
// One user setting that every window reads and writes (the compiler
// workspace's page, say): stored in the settings store under its key, and
// announced to every holder when any of them changes it, so that all open
// windows follow at once. The application makes one per shared key.

#include <QObject>
#include <QString>
#include <QVariant>

#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

class SharedSetting final : public QObject {
  Q_OBJECT

 public:
  SharedSetting(SettingsStore& settings, QString key, QString fallback, QObject* parent = nullptr);

  const QString& key() const { return key_; }
  // The stored text, or the fallback while nothing is stored.
  QString value() const;
  // Stores the text; says so only when it differs from what was stored.
  void set_value(const QString& value);

 signals:
  void changed();

 private:
  SettingsStore& settings_;
  QString key_;
  QString fallback_;
  // The value last announced, so that a store's repeated write of the same
  // value says nothing.
  QString last_;
};

}  // namespace tonvel_ui::models

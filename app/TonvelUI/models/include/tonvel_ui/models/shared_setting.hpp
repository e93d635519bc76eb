#pragma once
// One user setting that every window reads and writes (the compiler
// workspace's page, say): stored in the settings store under its row's key,
// and announced to every holder when any of them changes it, so that all
// open windows follow at once. The application makes one per shared key.

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

class SharedSetting final : public QObject {
  Q_OBJECT

 public:
  SharedSetting(SettingsStore& settings, const core::TextSetting& row, QObject* parent = nullptr);

  const core::TextSetting& row() const { return row_; }
  // The setting as its row reads it: the default while nothing, or nothing
  // the row offers, is stored.
  QString value() const;
  // The text a picker marks: none for a stored text the row does not offer.
  std::optional<QString> picked() const;
  // Stores the text; says so only when it differs from what was stored.
  void set_value(const QString& value);

 signals:
  void changed();

 private:
  // The stored text, or the default while nothing is stored.
  QString stored() const;

  SettingsStore& settings_;
  const core::TextSetting& row_;
  QString key_;
  // The text last announced, so that a store's repeated write of the same
  // text says nothing.
  QString last_;
};

}  // namespace tonvel_ui::models

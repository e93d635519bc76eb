#pragma once
// The user's settings as the application keeps them: an INI file through
// QSettings (under the user's configuration folder, $XDG_CONFIG_HOME or
// ~/.config), with the command line's "-Key value" pairs laid over it for
// this run only. A key given on the command line reads as given there
// whatever is stored; writes always go to the file.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "tonvel_ui/models/settings_store.hpp"

namespace tonvel_ui::models {

class QtSettingsStore final : public SettingsStore {
 public:
  // The application's own settings file, with the overlay read from
  // `arguments` (the program's arguments, the program itself first).
  explicit QtSettingsStore(const QStringList& arguments);
  // The settings of the INI file at `path`.
  QtSettingsStore(const QString& path, const QStringList& arguments);

  std::optional<QVariant> value(const QString& key) const override;
  void set_value(const QString& key, const QVariant& value) override;

  // Writes what is pending to the file now (it is also written when the
  // store goes and from the event loop); false when the file cannot be
  // written.
  [[nodiscard]] bool sync();

 private:
  QtSettingsStore(std::unique_ptr<QSettings> settings, const QStringList& arguments);

  std::unique_ptr<QSettings> settings_;
  std::map<QString, QString> overlay_;
};

}  // namespace tonvel_ui::models

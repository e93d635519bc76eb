#include "tonvel_ui/models/qt_settings_store.hpp"

namespace tonvel_ui::models {

namespace {

// "-Key value" pairs after the program's name. The value is the next
// argument whatever it looks like ("-monitorGainDb -12" gives -12); other
// arguments (files to open) and a last "-Key" without a value are skipped.
std::map<QString, QString> argument_overlay(const QStringList& arguments) {
  std::map<QString, QString> overlay;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.size() < 2 || argument[0] != u'-' || argument[1] == u'-') continue;
    if (i + 1 >= arguments.size()) break;
    overlay[argument.mid(1)] = arguments[i + 1];
    ++i;
  }
  return overlay;
}

}  // namespace

QtSettingsStore::QtSettingsStore(std::unique_ptr<QSettings> settings, const QStringList& arguments)
    : settings_(std::move(settings)), overlay_(argument_overlay(arguments)) {}

QtSettingsStore::QtSettingsStore(const QStringList& arguments)
    : QtSettingsStore(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                  QStringLiteral("ZUPH Tonvel"), QStringLiteral("ZUPH Tonvel")),
                      arguments) {}

QtSettingsStore::QtSettingsStore(const QString& path, const QStringList& arguments)
    : QtSettingsStore(std::make_unique<QSettings>(path, QSettings::IniFormat), arguments) {}

std::optional<QVariant> QtSettingsStore::value(const QString& key) const {
  if (auto it = overlay_.find(key); it != overlay_.end()) return QVariant(it->second);
  if (!settings_->contains(key)) return std::nullopt;
  return settings_->value(key);
}

void QtSettingsStore::set_value(const QString& key, const QVariant& value) {
  settings_->setValue(key, value);
  emit valueChanged(key);
}

bool QtSettingsStore::sync() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

}  // namespace tonvel_ui::models

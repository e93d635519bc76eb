#include "tonvel_ui/models/shared_setting.hpp"

namespace tonvel_ui::models {

SharedSetting::SharedSetting(SettingsStore& settings, const core::TextSetting& row, QObject* parent)
    : QObject(parent), settings_(settings), row_(row), key_(setting_key(row)), last_(stored()) {
  // Every window keeps its own SharedSetting over the application's one
  // store: a change made in one window reaches the others through the store.
  connect(&settings_, &SettingsStore::valueChanged, this, [this](const QString& key) {
    if (key != key_) return;
    QString now = stored();
    if (now == last_) return;
    last_ = std::move(now);
    emit changed();
  });
}

QString SharedSetting::stored() const {
  const auto stored = settings_.value(key_);
  // With nothing stored the row reads as its default.
  return stored ? stored->toString() : settings_.read(row_);
}

QString SharedSetting::value() const { return settings_.read(row_); }

std::optional<QString> SharedSetting::picked() const { return settings_.picked(row_); }

void SharedSetting::set_value(const QString& value) {
  if (const auto stored = settings_.value(key_); stored && stored->toString() == value) return;
  settings_.write(row_, value);
}

}  // namespace tonvel_ui::models

#include "tonvel_ui/models/shared_setting.hpp"

namespace tonvel_ui::models {

SharedSetting::SharedSetting(SettingsStore& settings, QString key, QString fallback, QObject* parent)
    : QObject(parent), settings_(settings), key_(std::move(key)), fallback_(std::move(fallback)) {}

QString SharedSetting::value() const {
  const auto stored = settings_.value(key_);
  return stored ? stored->toString() : fallback_;
}

void SharedSetting::set_value(const QString& value) {
  if (value == this->value() && settings_.value(key_)) return;
  settings_.set_value(key_, value);
  emit changed();
}

}  // namespace tonvel_ui::models

#include "tonvel_ui/models/shared_setting.hpp"

namespace tonvel_ui::models {

SharedSetting::SharedSetting(SettingsStore& settings, QString key, QString fallback, QObject* parent)
    : QObject(parent), settings_(settings), key_(std::move(key)), fallback_(std::move(fallback)), last_(value()) {
  // Every window keeps its own SharedSetting over the application's one
  // store: a change made in one window reaches the others through the store.
  connect(&settings_, &SettingsStore::valueChanged, this, [this](const QString& key) {
    if (key != key_) return;
    QString now = value();
    if (now == last_) return;
    last_ = std::move(now);
    emit changed();
  });
}

QString SharedSetting::value() const {
  const auto stored = settings_.value(key_);
  return stored ? stored->toString() : fallback_;
}

void SharedSetting::set_value(const QString& value) {
  if (value == this->value() && settings_.value(key_)) return;
  settings_.set_value(key_, value);
}

}  // namespace tonvel_ui::models

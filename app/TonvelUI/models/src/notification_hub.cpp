#include "tonvel_ui/models/notification_hub.hpp"

namespace tonvel_ui::models {

namespace {

// The request's entry holding the asker's failure report.
const QString& hub_failed_key() {
  static const QString key = QStringLiteral("failed");
  return key;
}

}  // namespace

void NotificationHub::post(const QString& name, DocumentModel* model, const QVariantMap& info) {
  emit posted(name, model, info);
}

void ask_to_open_document(NotificationHub& hub, DocumentModel& model, const std::filesystem::path& path,
                          RequestFailed failed) {
  QVariantMap info{{QStringLiteral("path"), QString::fromStdString(path.string())}};
  if (failed) info.insert(hub_failed_key(), QVariant::fromValue(std::move(failed)));
  hub.post(QString::fromLatin1(kOpenDocument), &model, info);
}

RequestFailed request_failed(const QVariantMap& info) {
  return info.value(hub_failed_key()).value<RequestFailed>();
}

}  // namespace tonvel_ui::models

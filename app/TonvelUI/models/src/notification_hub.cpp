/*
 * Re-emits each posted notification as the posted signal, unchanged.
 */
#include "tonvel_ui/models/notification_hub.hpp"

namespace tonvel_ui::models {

void NotificationHub::post(const QString& name, DocumentModel* model, const QVariantMap& info) {
  emit posted(name, model, info);
}

}  // namespace tonvel_ui::models

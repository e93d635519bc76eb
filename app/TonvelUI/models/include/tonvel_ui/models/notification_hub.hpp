#pragma once
// The application's requests to one window: the menus and the command
// palette post a name with the model of the window they mean, and every
// window listens and acts only on a request for its own model (compared
// by identity). One hub serves the whole application.

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tonvel_ui::models {

class DocumentModel;

// Show the render sheet; no user info.
inline constexpr const char* kShowRender = "ai.quillet.zuph.tonvel.showRender";
// Show the command palette; user info {"mode": "commands" | "open" | "search"}.
inline constexpr const char* kShowPalette = "ai.quillet.zuph.tonvel.showPalette";

class NotificationHub final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Delivered at once to every listener, on the caller's (main) thread.
  void post(const QString& name, DocumentModel* model, const QVariantMap& info = {});

 signals:
  void posted(const QString& name, tonvel_ui::models::DocumentModel* model, const QVariantMap& info);
};

}  // namespace tonvel_ui::models

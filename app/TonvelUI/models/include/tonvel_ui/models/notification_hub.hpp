#pragma once
// The application's requests to one window: the menus and the command
// palette post a name with the model of the window they mean, and every
// window listens and acts only on a request for its own model (compared
// by identity). One hub serves the whole application.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <filesystem>
#include <functional>

namespace tonvel_ui::models {

class DocumentModel;

// Show the render sheet; no user info.
inline constexpr const char* kShowRender = "ai.quillet.zuph.tonvel.showRender";
// Show the command palette; user info {"mode": "commands" | "open" | "search"}.
inline constexpr const char* kShowPalette = "ai.quillet.zuph.tonvel.showPalette";
// Open a file as a document (a manual example written out); user info
// {"path": the file} and, when the asker wants to hear of a failure,
// {"failed": a RequestFailed}. Post it through `ask_to_open_document`.
inline constexpr const char* kOpenDocument = "ai.quillet.zuph.tonvel.openDocument";

// Tells whoever posted a request why the window could not carry it out.
using RequestFailed = std::function<void(const QString& reason)>;

class NotificationHub final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Delivered at once to every listener, on the caller's (main) thread.
  void post(const QString& name, DocumentModel* model, const QVariantMap& info = {});

 signals:
  void posted(const QString& name, tonvel_ui::models::DocumentModel* model, const QVariantMap& info);
};

// Asks the window of `model` to open `path` as a document of its own. With
// `failed`, the window hands the opener's error to it instead of showing
// an alert of its own; without, the window alerts.
void ask_to_open_document(NotificationHub& hub, DocumentModel& model, const std::filesystem::path& path,
                          RequestFailed failed = nullptr);

// The failure report a request carries; empty when the asker gave none.
RequestFailed request_failed(const QVariantMap& info);

}  // namespace tonvel_ui::models

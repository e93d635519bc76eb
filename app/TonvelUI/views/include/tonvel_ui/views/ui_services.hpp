#pragma once
// The desktop's modal surfaces and services as a window uses them: alerts,
// the save question, the file dialogs, the clipboard, showing a file's
// folder and opening a web page; and the assistant's reach outside: the
// system keyring and the HTTP transport. The application uses the Qt ones;
// tests answer with a fake and read what was asked.

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tonvel_ui::models {
class HTTPTransport;
class SecretStore;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class UiServices {
 public:
  enum class AlertStyle { informational, warning };
  enum class SaveAnswer { save, dontSave, cancel };

  virtual ~UiServices() = default;

  // An alert over `window` with one "OK"; returns at once, the alert stays
  // until dismissed. Texts are shown as plain text.
  virtual void alert(QWidget* window, AlertStyle style, const QString& title, const QString& text) = 0;
  // Asks whether to save the changes of `document` before it closes:
  // Save, Don't Save or Cancel. Waits for the answer.
  virtual SaveAnswer ask_to_save(QWidget* window, const QString& document) = 0;
  // A path to save to, starting from the suggested file name and offering
  // the one filter ("MIDI (*.mid)"); none when cancelled.
  virtual std::optional<std::filesystem::path> save_path(QWidget* window, const QString& title,
                                                         const QString& suggested_name, const QString& filter) = 0;
  // Files or project folders to open; empty when cancelled.
  virtual std::vector<std::filesystem::path> open_paths(QWidget* window) = 0;
  // One file to open, of the types the filter offers ("Audio files
  // (*.wav *.flac)"); none when cancelled.
  virtual std::optional<std::filesystem::path> open_file(QWidget* window, const QString& title,
                                                        const QString& filter) = 0;
  // Whether the desktop asks applications to reduce motion.
  virtual bool reduce_motion() const = 0;
  virtual void set_clipboard_text(const QString& text) = 0;
  // Shows the folder holding `path` in the file manager.
  virtual void show_in_folder(const std::filesystem::path& path) = 0;
  // Opens a web address ("http:" or "https:") in the user's browser.
  virtual void open_web_address(const QString& address) = 0;
  // The system keyring, the only store of the assistant's keys; it lives as
  // long as the services.
  virtual models::SecretStore& secret_store() = 0;
  // A new transport for one request of the assistant.
  virtual std::unique_ptr<models::HTTPTransport> make_transport() = 0;
};

}  // namespace tonvel_ui::views

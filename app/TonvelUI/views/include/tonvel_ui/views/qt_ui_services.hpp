#pragma once
// The desktop's own dialogs, window-modal where a window is given.

#include <memory>

#include "tonvel_ui/models/qt_scheduler.hpp"
#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::models {
class QtKeychainStore;
}

namespace tonvel_ui::views {

class QtUiServices final : public UiServices {
 public:
  void alert(QWidget* window, AlertStyle style, const QString& title, const QString& text) override;
  SaveAnswer ask_to_save(QWidget* window, const QString& document) override;
  std::optional<std::filesystem::path> save_path(QWidget* window, const QString& title, const QString& suggested_name,
                                                 const QString& filter) override;
  std::vector<std::filesystem::path> open_paths(QWidget* window) override;
  std::optional<std::filesystem::path> open_file(QWidget* window, const QString& title, const QString& filter) override;
  // Qt reports no reduced-motion preference of the desktop: always false.
  bool reduce_motion() const override { return false; }
  void set_clipboard_text(const QString& text) override;
  void show_in_folder(const std::filesystem::path& path) override;
  void open_web_address(const QString& address) override;
  // The keyring under the assistant's service, made on first use.
  models::SecretStore& secret_store() override;
  // Over the network, its time limits on the event loop's timers.
  std::unique_ptr<models::HTTPTransport> make_transport() override;

  QtUiServices();
  ~QtUiServices() override;

 private:
  std::unique_ptr<models::QtKeychainStore> keychain_;
  // Lives as long as the application, so it outlives every exchange.
  models::QtScheduler scheduler_;
};

}  // namespace tonvel_ui::views

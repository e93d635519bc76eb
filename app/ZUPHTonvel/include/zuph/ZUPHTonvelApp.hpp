#pragma once
// The application: it refuses to run against an engine library of another
// interface version (before anything else exists), makes the services every
// window shares (settings with the command line's overlay, the audio
// service, the compile pool, the notification hub, the dialogs), applies
// the saved appearance, and opens the files named on the command line, or
// one new project.

#include <QStringList>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_bridge/tonvel_error.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/views/ui_services.hpp"

class QApplication;

namespace tonvel_ui::models {
class AudioService;
class MidiBackend;
class MidiInput;
class NotificationHub;
class QtScheduler;
class SettingsStore;
class ThreadPoolExecutor;
}  // namespace tonvel_ui::models
namespace tonvel_ui::views {
class UiServices;
}
namespace tonvel_design::widgets {
class Theme;
}

namespace zuph {

class DocumentController;

// The fatal text of an interface refusal.
std::string abi_refusal_text(const tonvel_bridge::TonvelError& error);

// The arguments that name files: neither a "-Key value" pair of the
// settings overlay nor a "--flag".
QStringList file_arguments(const QStringList& arguments);

class ZUPHApp {
 public:
  struct Options {
    // The engine library's interface check.
    std::function<std::expected<void, tonvel_bridge::TonvelError>()> check_abi;
    // Where the fatal text goes; standard error when none.
    std::function<void(const std::string&)> fatal;
    // The settings; the user's file with the arguments' overlay when none.
    std::unique_ptr<tonvel_ui::models::SettingsStore> settings;
    // The dialogs; the desktop's when none.
    std::unique_ptr<tonvel_ui::views::UiServices> ui;
  };

  explicit ZUPHApp(QApplication& app);
  ZUPHApp(QApplication& app, Options options);
  ~ZUPHApp();

  // Checks the library, then builds everything and opens the windows.
  // Non-zero (and no window) when the library is refused.
  int start();

  // Whether the platform may open an untitled document of its own: not
  // when "TonvelNewDocument" asks the application to open one itself.
  bool should_open_untitled_file() const;

  DocumentController& documents() { return *documents_; }
  tonvel_ui::models::SettingsStore& settings() { return *settings_; }
  // The application's look, as the stored appearance set it.
  const tonvel_design::widgets::Theme& theme() const { return *theme_; }

 private:
  void apply_appearance();

  QApplication& app_;
  Options options_;
  std::unique_ptr<tonvel_ui::models::SettingsStore> settings_;
  std::unique_ptr<tonvel_ui::views::UiServices> ui_;
  std::unique_ptr<tonvel_ui::models::QtScheduler> scheduler_;
  std::unique_ptr<tonvel_ui::models::ThreadPoolExecutor> executor_;
  std::unique_ptr<tonvel_ui::models::NotificationHub> hub_;
  std::unique_ptr<tonvel_ui::models::AudioService> audio_;
  // The MIDI keyboards (the ALSA sequencer), switched in the settings.
  std::unique_ptr<tonvel_ui::models::MidiBackend> midi_backend_;
  std::unique_ptr<tonvel_ui::models::MidiInput> midi_;
  tonvel_design::widgets::Theme* theme_ = nullptr;
  // Declared last: its windows go before the services they use.
  std::unique_ptr<DocumentController> documents_;
};

}  // namespace zuph

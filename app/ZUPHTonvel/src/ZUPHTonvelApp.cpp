/*
 * Starts the application in a fixed order. start runs the interface check and returns 1 before
 * anything is built when it fails. Otherwise it builds the shared services, applies the appearance
 * and installs the accessible values, then hands the services to the document controller, which
 * opens the command line's files or one new project. The destructor takes the windows and services
 * down in a set order.
 */
#include "zuph/ZUPHTonvelApp.hpp"

#include <QApplication>
#include <cstdio>

#include "tonvel_bridge/audio_backend.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_ui/models/alsa_midi_backend.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_compiler.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/qt_scheduler.hpp"
#include "tonvel_ui/models/qt_settings_store.hpp"
#include "tonvel_ui/models/thread_pool_executor.hpp"
#include "tonvel_ui/views/qt_ui_services.hpp"
#include "zuph/document_controller.hpp"
#include "zuph/document_window.hpp"

namespace zuph {

std::string abi_refusal_text(const tonvel_bridge::TonvelError& error) {
  return "ZUPH Tonvel was built against a different Tonvel library: " + error.description();
}

// Argument 0, the program, is skipped, and so is every "--flag". Any other argument of two or more
// characters that starts with '-' is a pair and takes the next argument with it. So "prog -Theme
// dark song.tvl --x" leaves only "song.tvl", and a lone "-" counts as a file.
QStringList file_arguments(const QStringList& arguments) {
  QStringList files;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a.startsWith(QLatin1String("--"))) continue;
    if (a.size() >= 2 && a[0] == u'-') {
      ++i;  // the pair's value
      continue;
    }
    files << a;
  }
  return files;
}

ZUPHApp::ZUPHApp(QApplication& app) : ZUPHApp(app, Options{}) {}

// Missing hooks get their defaults here, so start calls check_abi and fatal without testing them:
// the library's own check, and one line on standard error.
ZUPHApp::ZUPHApp(QApplication& app, Options options) : app_(app), options_(std::move(options)) {
  if (!options_.check_abi) options_.check_abi = [] { return tonvel_bridge::TonvelLibrary::check_abi(); };
  if (!options_.fatal) {
    options_.fatal = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  }
}

ZUPHApp::~ZUPHApp() {
  // Windows first; then the pool waits for the work they left behind.
  documents_.reset();
  // The MIDI input goes before its backend and the audio service, since it was built over both.
  // The hub, scheduler, dialogs and settings follow in reverse declaration order after this body.
  midi_.reset();
  midi_backend_.reset();
  audio_.reset();
  executor_.reset();
}

int ZUPHApp::start() {
  if (const auto checked = options_.check_abi(); !checked) {
    options_.fatal(abi_refusal_text(checked.error()));
    return 1;
  }
  const QStringList arguments = QApplication::arguments();
  // The injected settings and dialogs are moved out of options_, so a second start would fall back
  // to the defaults.
  settings_ = options_.settings ? std::move(options_.settings)
                                : std::make_unique<tonvel_ui::models::QtSettingsStore>(arguments);
  ui_ = options_.ui ? std::move(options_.ui) : std::make_unique<tonvel_ui::views::QtUiServices>();
  scheduler_ = std::make_unique<tonvel_ui::models::QtScheduler>();
  executor_ = std::make_unique<tonvel_ui::models::ThreadPoolExecutor>();
  hub_ = std::make_unique<tonvel_ui::models::NotificationHub>();
  // Without a device the null output keeps the engine running silently.
  const bool no_audio = settings_->read(tonvel_ui::core::settings::kNoAudio);
  auto output = tonvel_bridge::make_audio_output(no_audio ? tonvel_bridge::AudioBackend::null
                                                          : tonvel_bridge::AudioBackend::automatic);
  audio_ = std::make_unique<tonvel_ui::models::AudioService>(
      std::make_unique<tonvel_ui::models::BridgeAudioHost>(std::move(output)), *settings_);
  midi_backend_ = std::make_unique<tonvel_ui::models::AlsaMidiBackend>();
  // The toggle callback holds a raw pointer to the settings. This is sound because midi_ is reset
  // in the destructor before settings_ goes.
  auto* settings = settings_.get();
  midi_ = std::make_unique<tonvel_ui::models::MidiInput>(
      *midi_backend_, *audio_, settings_->read(tonvel_ui::core::settings::kMidiInputEnabled),
      [settings](bool on) { settings->write(tonvel_ui::core::settings::kMidiInputEnabled, on); });
  // The audio service learns of the MIDI input only now, since the input needed the audio service
  // to exist first.
  audio_->set_midi_input(midi_.get());
  apply_appearance();
  // Before any window: a widget named before the factory exists would keep
  // a generic accessible interface for its whole life.
  tonvel_design::widgets::install_accessible_values();

  // The application's one compiler factory: every session is the library's.
  const tonvel_ui::views::ShellServices services{
      *audio_, *scheduler_, *executor_, *settings_, *hub_, *ui_,
      []() -> std::unique_ptr<tonvel_ui::models::CompilerPort> {
        return std::make_unique<tonvel_ui::models::BridgeCompiler>();
      }};
  documents_ = std::make_unique<DocumentController>(services);
  documents_->set_midi_input(midi_.get());
  // With a queued connection the quit runs from the event loop, after the emitting call has
  // returned.
  QObject::connect(documents_.get(), &DocumentController::quitRequested, &app_, &QApplication::quit,
                   Qt::QueuedConnection);

  // A file that cannot be read shows an alert and leaves no window, so if every file fails, the
  // check below still opens a project.
  for (const QString& file : file_arguments(arguments)) documents_->open(file.toStdString());
  // With no file to show, one new project: the platform's untitled
  // document and the one "TonvelNewDocument" asks for are the same here.
  if (documents_->windows().empty()) documents_->new_document(true);
  return 0;
}

// This is true unless kNewDocument is set; start has already opened a project when no window came
// from the files.
bool ZUPHApp::should_open_untitled_file() const {
  return !settings_->read(tonvel_ui::core::settings::kNewDocument);
}

void ZUPHApp::apply_appearance() {
  theme_ = tonvel_design::widgets::Theme::for_application(app_);
  // Anything but "light" or "dark" follows the system.
  const QString mode = settings_->read(tonvel_ui::core::settings::kAppearance);
  if (mode == QLatin1String("dark")) {
    theme_->set_mode(tonvel_design::widgets::AppearanceMode::dark);
  } else if (mode == QLatin1String("light")) {
    theme_->set_mode(tonvel_design::widgets::AppearanceMode::light);
  }
}

}  // namespace zuph

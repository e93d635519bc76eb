/*
 * Keeps the application's open document windows, one per file: opening a path that resolves to a
 * window already open brings that window forward instead of reading the file again. Windows are
 * created here with the controller passed in, added to a list of guarded pointers, and remove
 * themselves through forget as they are destroyed; windows() skips any pointer already cleared.
 * Closing every window in turn gates quitting, and a single settings window is made on demand once
 * a MIDI input has been set. The example shelf is read once, on first request.
 */
#include "zuph/document_controller.hpp"

#include <QApplication>
#include <algorithm>
#include <system_error>

#include "tonvel_ui/models/templates.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/midi_input.hpp"
#include "tonvel_ui/views/settings_view.hpp"
#include "tonvel_ui/views/ui_services.hpp"
#include "zuph/document_window.hpp"

namespace zuph {

namespace {

// The file a document is known by: a project's folder (also when its
// project.json was named), resolved so that two spellings of one path
// match.
std::filesystem::path document_key(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  // A project's project.json and its folder give one key, so /a/song/project.json and /a/song
  // match.
  if (p.filename() == "project.json") p = p.parent_path();
  std::error_code ec;
  // weakly_canonical resolves the existing part of the path and keeps the rest; on an error the
  // lexically normal form is used, so a/./b/../c still becomes a/c.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : resolved;
}

}  // namespace

ExampleShelf ExampleShelf::bundled() {
  using tonvel_ui::core::BundledExamples;
  return {BundledExamples::all(), BundledExamples::directory(), BundledExamples::copies_directory()};
}

const ExampleShelf& DocumentController::examples() {
  // Built on the first call only; later calls return the same shelf.
  if (!examples_) examples_ = ExampleShelf::bundled();
  return *examples_;
}

DocumentController::DocumentController(const tonvel_ui::views::ShellServices& services, QObject* parent)
    : QObject(parent), services_(services) {}

DocumentController::~DocumentController() {
  // data() is null when the settings window already closed and deleted itself, and deleting null
  // does nothing.
  delete settings_window_.data();
  // Each window forgets itself as it goes.
  const std::vector<QPointer<DocumentWindow>> open = std::exchange(windows_, {});
  for (const QPointer<DocumentWindow>& w : open) delete w.data();
}

std::vector<DocumentWindow*> DocumentController::windows() const {
  std::vector<DocumentWindow*> out;
  for (const QPointer<DocumentWindow>& w : windows_) {
    // A guarded pointer turns null once its window is destroyed; those are skipped, so callers get
    // only live windows.
    if (w) out.push_back(w.data());
  }
  return out;
}

DocumentWindow* DocumentController::new_document(bool project) {
  // "New Tonvel File" is a lone source: its first save writes one file.
  auto document = project ? std::make_unique<tonvel_ui::models::TonvelDocument>()
                          : std::make_unique<tonvel_ui::models::TonvelDocument>(
                                std::string(tonvel_ui::models::templates::kStarter), false);
  // No file: the window is titled Untitled, try_open never matches it, and its first save asks for
  // a path.
  auto* window = new DocumentWindow(std::move(document), std::nullopt, services_, *this);
  windows_.emplace_back(window);
  window->show();
  return window;
}

DocumentWindow* DocumentController::open(const std::filesystem::path& path, QWidget* over) {
  // open shows a failure as an alert over the given widget and returns null; try_open leaves
  // reporting to its caller.
  auto window = try_open(path);
  if (!window) {
    services_.ui.alert(over, tonvel_ui::views::UiServices::AlertStyle::warning,
                       tr("The document could not be opened"), window.error());
    return nullptr;
  }
  return *window;
}

std::expected<DocumentWindow*, QString> DocumentController::try_open(const std::filesystem::path& path) {
  const std::filesystem::path key = document_key(path);
  for (DocumentWindow* w : windows()) {
    // Both sides go through document_key, so opening song/project.json while the song folder is
    // open returns that window without reading the file.
    if (w->file() && document_key(*w->file()) == key) {
      w->show();
      w->raise();
      w->activateWindow();
      return w;
    }
  }
  auto opened = tonvel_ui::models::TonvelDocument::open(path);
  if (!opened) return std::unexpected(QString::fromStdString(opened.error().description()));
  // The window is given the key, not the path as typed, so a project opened through its
  // project.json is known and titled by its folder.
  auto* window = new DocumentWindow(std::move(*opened), key, services_, *this);
  windows_.emplace_back(window);
  window->show();
  return window;
}

void DocumentController::open_dialog(QWidget* over) {
  // A failing path alerts and the loop goes on with the next.
  for (const std::filesystem::path& p : services_.ui.open_paths(over)) open(p, over);
}

bool DocumentController::close_all() {
  for (DocumentWindow* w : windows()) {
    // Stops at the first window whose close is refused, such as a cancelled save question; windows
    // already closed stay closed.
    if (!w->close()) return false;
  }
  return true;
}

void DocumentController::quit() {
  // quitRequested is emitted only after every window has closed.
  if (close_all()) emit quitRequested();
}

tonvel_ui::views::SettingsView* DocumentController::settings_window() const { return settings_window_.data(); }

void DocumentController::set_midi_input(tonvel_ui::models::MidiInput* midi) { midi_ = midi; }

void DocumentController::show_settings() {
  if (!settings_window_) {
    // With no MIDI input set yet, nothing is shown. Once made, the window is reused until it
    // closes and deletes itself, after which the guarded pointer reads null and the next call
    // builds a new one.
    if (!midi_) return;
    settings_window_ = new tonvel_ui::views::SettingsView(services_.settings, services_.audio, *midi_);
    settings_window_->setAttribute(Qt::WA_DeleteOnClose);
  }
  settings_window_->show();
  settings_window_->raise();
  settings_window_->activateWindow();
}

void DocumentController::forget(DocumentWindow* window) {
  // Also drops pointers already cleared, so dead entries don't pile up.
  std::erase_if(windows_, [window](const QPointer<DocumentWindow>& w) { return !w || w.data() == window; });
}

}  // namespace zuph

#pragma once
// The application's documents: one window per document, made for New, "New
// Tonvel File", Open and the file arguments. Opening a file that is already
// open raises its window; a file that cannot be read gives an alert with
// the reader's message. Quit closes every window in turn, each asking about
// its unsaved changes, and stops when one is cancelled.

#include <QObject>
#include <QPointer>
#include <QString>
#include <expected>
#include <filesystem>
#include <optional>
#include <vector>

#include "tonvel_ui/core/bundled_examples.hpp"

#include "tonvel_ui/views/root_view.hpp"

namespace tonvel_ui::models {
class MidiInput;
}
namespace tonvel_ui::views {
class SettingsView;
}

namespace zuph {

class DocumentWindow;

// The examples a window's Examples menu offers: the examples, their
// folder (none when the build ships none) and the folder of the copies.
struct ExampleShelf {
  std::vector<tonvel_ui::core::BundledExample> examples;
  std::optional<std::filesystem::path> folder;
  std::filesystem::path copies;
  // The examples shipped with this program.
  static ExampleShelf bundled();
};

class DocumentController : public QObject {
  Q_OBJECT

 public:
  explicit DocumentController(const tonvel_ui::views::ShellServices& services, QObject* parent = nullptr);
  ~DocumentController() override;

  // A new project window (the starter), or a lone source file's.
  DocumentWindow* new_document(bool project = true);
  // The window of the document at `path`: the one already open, raised, or
  // a new one; none when it cannot be read (an alert over `over` says why).
  DocumentWindow* open(const std::filesystem::path& path, QWidget* over = nullptr);
  // The same without the alert: the window, or the reader's message.
  [[nodiscard]] std::expected<DocumentWindow*, QString> try_open(const std::filesystem::path& path);
  // Asks for files to open.
  void open_dialog(QWidget* over);
  // Closes every window; false when one stays open.
  bool close_all();
  void quit();
  // The one settings window, made on first use, shown and raised; it has
  // no menu bar and blocks no window.
  void show_settings();
  tonvel_ui::views::SettingsView* settings_window() const;
  // The application's MIDI keyboard input, which the settings window
  // switches; none keeps the settings window from opening.
  void set_midi_input(tonvel_ui::models::MidiInput* midi);

  std::vector<DocumentWindow*> windows() const;
  const tonvel_ui::views::ShellServices& services() const { return services_; }
  // The examples of the windows opened from now on; the shipped ones
  // unless set.
  const ExampleShelf& examples();
  void set_examples(ExampleShelf shelf) { examples_ = std::move(shelf); }

 signals:
  void quitRequested();

 private:
  friend class DocumentWindow;
  void forget(DocumentWindow* window);

  tonvel_ui::views::ShellServices services_;
  std::vector<QPointer<DocumentWindow>> windows_;
  std::optional<ExampleShelf> examples_;
  QPointer<tonvel_ui::models::MidiInput> midi_;
  QPointer<tonvel_ui::views::SettingsView> settings_window_;
};

}  // namespace zuph

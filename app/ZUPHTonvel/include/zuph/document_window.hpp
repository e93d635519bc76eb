#pragma once
// One document's window. It owns the document, the document's model and
// the window's undo history, and lends them to the root view and its
// workspaces with the window's services (compiler sessions from the
// application's factory, the audio service's output of finished audio, the
// temporary folder, and itself as the opener of documents, through the
// document controller); it is the runner of the command table, whose one switch
// performs every command for the menu bar (built from the table), the
// command palette, the toolbar and the workspaces alike. A workspace's own
// keys, which the window gives their rows while that workspace shows, it
// hands to the workspace's view, and runs the window's row of the key when
// the view declines. Its commands act on its own model; titles, check marks
// and enabled states follow the model's signals, since shortcuts fire
// without the menus ever opening.
// Closing it with unsaved changes asks Save, Don't Save or Cancel; a failed
// save keeps the window open and says why.

#include <QMainWindow>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/models/window_services.hpp"
#include "tonvel_ui/views/command_runner.hpp"

class QAction;

namespace tonvel_ui::models {
class AssistantModel;
class DocumentationModel;
class InstrumentLabWorkspace;
class WaveLabVisit;
class DocumentModel;
class TonvelDocument;
}
namespace tonvel_ui::views {
class RootView;
struct ShellServices;
}  // namespace tonvel_ui::views

namespace zuph {

class DocumentController;

class DocumentWindow : public QMainWindow,
                       public tonvel_ui::views::CommandRunner,
                       private tonvel_ui::models::WindowServices,
                       private tonvel_ui::models::DocumentOpener {
  Q_OBJECT

 public:
  // The default size of a new window, points.
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 820;
  static constexpr int kMinimumWidth = 880;
  static constexpr int kMinimumHeight = 560;
  // A new window's size on a screen whose free area (without the desktop's
  // panels) is `available`, leaving `frame` for the window manager's
  // frame: the default, shrunk to fit, never below the minimum.
  static QSize first_size(QSize available, QSize frame);

  DocumentWindow(std::unique_ptr<tonvel_ui::models::TonvelDocument> document,
                 std::optional<std::filesystem::path> file, const tonvel_ui::views::ShellServices& services,
                 DocumentController& controller);
  ~DocumentWindow() override;

  tonvel_ui::views::RootView& root() { return *root_; }
  tonvel_ui::models::TonvelDocument& document() { return *document_; }
  tonvel_ui::models::DocumentModel& model() { return *model_; }
  tonvel_ui::models::UndoManager& undo_manager() { return undo_; }
  const std::optional<std::filesystem::path>& file() const { return file_; }
  // The action of a command row: its menu item, or a workspace's key.
  QAction* action(std::string_view command_id) const;

  // Runs a command: the menu items, the palette's entries, the toolbar's
  // buttons and the workspaces' come here.
  using tonvel_ui::views::CommandRunner::run;
  void run(const tonvel_ui::core::CommandRow& row) override;
  tonvel_ui::core::CommandContext command_context() const override;
  // Saves to the window's file, asking for one when it has none; false
  // when cancelled or failed (a failure is shown in an alert).
  bool save();
  bool save_as();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // WindowServices
  std::unique_ptr<tonvel_ui::models::CompilerPort> new_compiler() override;
  tonvel_bridge::SoundOutput& sound_output() override;
  std::filesystem::path temporary_folder() const override;
  tonvel_ui::models::DocumentOpener& document_opener() override { return *this; }
  // DocumentOpener
  [[nodiscard]] std::expected<void, std::string> open_document(const std::filesystem::path& path) override;

  void build_menus();
  // The action of a row, in the window (so that its key works with the
  // menus closed), named "command-" and the row's id.
  QAction* add_command_action(const tonvel_ui::core::CommandRow& row);
  // Gives each key to the row that holds it in the workspace shown.
  void assign_keys();
  // A workspace's row: its view's, or the window's row whose key it took.
  void run_in_workspace(const tonvel_ui::core::CommandRow& row);
  void refresh_commands();
  void refresh_title();
  [[nodiscard]] bool save_to(const std::filesystem::path& path);
  void export_file(const char* format, const char* extension, const QString& filter);

  std::unique_ptr<tonvel_ui::models::TonvelDocument> document_;
  std::optional<std::filesystem::path> file_;
  DocumentController& controller_;
  // What the window lends its views. Declared in the order of need, so that
  // members go in reverse: the views first, then the workspaces' models,
  // then the model (which closes the document's work), then the undo
  // history, then the document.
  tonvel_ui::models::UndoManager undo_;
  std::unique_ptr<tonvel_ui::models::DocumentModel> model_;
  std::unique_ptr<tonvel_ui::models::AssistantModel> assistant_;
  std::unique_ptr<tonvel_ui::models::DocumentationModel> documentation_;
  std::unique_ptr<tonvel_ui::models::InstrumentLabWorkspace> instrument_lab_;
  std::unique_ptr<tonvel_ui::models::WaveLabVisit> wave_lab_;
  std::unique_ptr<tonvel_ui::views::RootView> root_;
  std::map<std::string_view, QAction*> actions_;
  bool closed_ = false;
};

}  // namespace zuph

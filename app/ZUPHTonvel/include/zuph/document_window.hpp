#pragma once
// One document's window: its menu bar, built from the command table, over
// the root view. Its commands act on its own model; titles, check marks
// and enabled states follow the model's signals, since shortcuts fire
// without the menus ever opening. Closing it with unsaved changes asks
// Save, Don't Save or Cancel; a failed save keeps the window open and
// says why.

#include <QMainWindow>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "tonvel_ui/core/commands.hpp"

class QAction;

namespace tonvel_ui::models {
class TonvelDocument;
}
namespace tonvel_ui::views {
class RootView;
struct ShellServices;
}  // namespace tonvel_ui::views

namespace zuph {

class DocumentController;

class DocumentWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The default size of a new window, points.
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 820;
  static constexpr int kMinimumWidth = 880;
  static constexpr int kMinimumHeight = 560;

  DocumentWindow(std::unique_ptr<tonvel_ui::models::TonvelDocument> document,
                 std::optional<std::filesystem::path> file, const tonvel_ui::views::ShellServices& services,
                 DocumentController& controller);
  ~DocumentWindow() override;

  tonvel_ui::views::RootView& root() { return *root_; }
  tonvel_ui::models::TonvelDocument& document() { return *document_; }
  const std::optional<std::filesystem::path>& file() const { return file_; }
  // The menu item of a command row.
  QAction* action(std::string_view command_id) const;

  // Runs a command as its menu item does.
  void run(const tonvel_ui::core::CommandRow& row);
  // Saves to the window's file, asking for one when it has none; false
  // when cancelled or failed (a failure is shown in an alert).
  bool save();
  bool save_as();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_menus();
  void refresh_commands();
  void refresh_title();
  bool save_to(const std::filesystem::path& path);
  void export_file(const char* format, const char* extension, const QString& filter);
  tonvel_ui::core::CommandContext command_context() const;

  std::unique_ptr<tonvel_ui::models::TonvelDocument> document_;
  std::optional<std::filesystem::path> file_;
  DocumentController& controller_;
  tonvel_ui::views::RootView* root_;
  std::map<std::string_view, QAction*> actions_;
  bool closed_ = false;
};

}  // namespace zuph

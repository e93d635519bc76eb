#pragma once
// The documentation workspace: the built-in manual with a sidebar of its
// contents or of the hits for a search, a toolbar that goes back, forward,
// to the previous or next chapter and to the search, and the chapter shown.
// Its state (the manual, the index, the page and its history) is the
// window's documentation model, which the view resets as it is made: each
// visit starts with no history at the chapter the settings name. The view
// asks the model to open the manual each time it is shown until it is found
// (a manual that is there but cannot be opened shows why in place of the
// workspace). The search's words and the chapter's runner of examples live
// as long as the view. The toolbar's keys are the workspace's rows of the
// command table, which the window hands to the view while it shows.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_ui/core/documentation/doc_navigation.hpp"
#include "tonvel_ui/core/manual/manual.hpp"
#include "tonvel_ui/models/manual/documentation_model.hpp"
#include "tonvel_ui/views/workspace_commands.hpp"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace tonvel_design::widgets {
class EmptyState;
}
namespace tonvel_ui::models {
class DocumentModel;
class SettingsStore;
class WindowServices;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class ChapterView;
class TokenLabel;
class UiServices;

class DocumentationSpace : public QWidget, public WorkspaceCommands {
  Q_OBJECT

 public:
  // The most hits a search shows.
  static constexpr std::size_t kSearchLimit = 40;

  struct Services {
    // The window's documentation state; it outlives the view.
    models::DocumentationModel& docs;
    // Web addresses open through it.
    UiServices& ui;
    // Where Open writes.
    std::filesystem::path open_folder;
  };

  explicit DocumentationSpace(Services services, QWidget* parent = nullptr);
  ~DocumentationSpace() override;

  // Opens the manual unless this view shows it: the chapter to show and the
  // launch search. Runs on every show.
  void load();
  void go(const std::string& id, std::optional<std::string> anchor, bool record);
  void step(int offset);
  void go_back();
  void go_forward();
  // What a clicked link in the chapter does, worked out now and done from
  // the event loop.
  void follow(const std::string& target);
  // The toolbar's keys: each presses its button while the button is shown
  // and enabled.
  bool run_workspace_command(const core::CommandRow& row) override;

  const std::optional<core::Manual>& manual() const { return docs_.manual(); }
  bool has_index() const { return docs_.index() != nullptr; }
  const core::DocNavigation& navigation() const { return docs_.navigation(); }
  ChapterView* chapter_view() const { return chapter_; }
  QLineEdit* search_field() const { return search_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void build_sidebar(QWidget* sidebar);
  void build_content(QWidget* content);
  void fill_contents();
  void show_chapter();
  void refresh_sidebar();
  void fit_results();
  void refresh_toolbar();

  models::DocumentationModel& docs_;
  UiServices& ui_;
  std::filesystem::path open_folder_;
  // The manual is shown: the contents filled and the first chapter made.
  bool shown_ = false;

  QStackedLayout* pages_ = nullptr;
  // The page shown while no manual is loaded: missing, or why it could not
  // be opened.
  tonvel_design::widgets::EmptyState* empty_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QStackedWidget* sidebar_modes_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  TokenLabel* no_result_ = nullptr;
  QListWidget* results_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* find_ = nullptr;
  TokenLabel* title_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QWidget* search_bar_ = nullptr;
  QWidget* chapter_host_ = nullptr;
  ChapterView* chapter_ = nullptr;
};

// The window's documentation model over its document's clock, executor and
// output, the manual bundled with the application, and `window`'s services.
std::unique_ptr<models::DocumentationModel> make_documentation_model(models::DocumentModel& model,
                                                                     models::SettingsStore& settings,
                                                                     models::WindowServices& window);

}  // namespace tonvel_ui::views

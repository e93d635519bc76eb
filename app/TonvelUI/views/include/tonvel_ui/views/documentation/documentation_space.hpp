#pragma once
// The documentation workspace: the built-in manual with a sidebar of its
// contents or of the hits for a search, a toolbar that goes back, forward,
// to the previous or next chapter and to the search, and the chapter shown.
// The manual is loaded each time the workspace is shown until it is found
// (a manual that is there but cannot be opened shows why in place of the
// workspace);
// its search index is built once, off the main thread, and an index that
// comes back after the workspace has gone is dropped. History, the search
// and the chapter live as long as the view; only the last chapter is
// remembered, in the settings. The toolbar's keys are the workspace's rows
// of the command table, which the window hands to the view while it shows.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_ui/core/documentation/doc_launch_action.hpp"
#include "tonvel_ui/core/documentation/doc_navigation.hpp"
#include "tonvel_ui/core/manual/manual.hpp"
#include "tonvel_ui/core/manual/manual_search_index.hpp"
#include "tonvel_ui/models/inbox.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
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
class AudioPort;
class Executor;
class Scheduler;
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
    models::SettingsStore& settings;
    models::Scheduler& scheduler;
    models::Executor& executor;
    models::AudioPort& audio;
    // Web addresses open through it.
    UiServices& ui;
    // The manual folder; none (or no such folder) shows the empty state.
    std::optional<std::filesystem::path> manual_root;
    // A compiler session of each chapter's own, the output Listen plays
    // on, where the examples' scratch folders go, and the opener of the
    // examples Open writes.
    models::WindowServices& window;
    // Where Open writes.
    std::filesystem::path open_folder;
  };

  explicit DocumentationSpace(Services services, QWidget* parent = nullptr);
  ~DocumentationSpace() override;

  // Loads the manual unless it is loaded: the chapter to show, the launch
  // search, and the index build. Runs on every show.
  void load();
  void go(const std::string& id, std::optional<std::string> anchor, bool record);
  void step(int offset);
  void go_back();
  void go_forward();
  // What a clicked link in the chapter does.
  void follow(const std::string& target);
  // The toolbar's keys: each presses its button while the button is shown
  // and enabled.
  bool run_workspace_command(const core::CommandRow& row) override;

  const std::optional<core::Manual>& manual() const { return manual_; }
  bool has_index() const { return index_ != nullptr; }
  const core::DocNavigation& navigation() const { return nav_; }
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

  Services services_;
  std::optional<core::Manual> manual_;
  std::shared_ptr<const core::ManualSearchIndex> index_;
  core::DocNavigation nav_;
  models::Inbox inbox_;
  bool index_started_ = false;
  double font_size_ = 13;
  std::optional<core::DocLaunchAction> launch_action_;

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

}  // namespace tonvel_ui::views

#pragma once
// The documentation workspace's state in a document window: the manual, its
// search index, the page shown with its history, and the making of each
// chapter's runner of examples. The window owns it and lends it to the
// documentation view, which shows it and turns the user's actions into its
// calls.
//
// The manual is opened once it is found (a manual that is there but cannot
// be opened is tried again at the next opening) and its search index is
// built once, off the main thread; both stay for the window's life. A visit
// starts fresh: the view resets the model as it is made, so the history
// goes and the next opening takes the chapter, the launch action and the
// text size from the settings again. Main thread only.

#include <QObject>
#include <expected>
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

namespace tonvel_ui::models {

class AudioPort;
class Executor;
class Scheduler;
class SettingsStore;
class WindowServices;

class DocumentationModel final : public QObject {
  Q_OBJECT

 public:
  // What the documentation works with; all of it outlives the model.
  struct Services {
    // The user's settings: the last chapter, the launch keys, the text size.
    SettingsStore& settings;
    Scheduler& scheduler;
    // The index build runs on it.
    Executor& executor;
    // The output the examples play on.
    AudioPort& audio;
    // The manual folder; none (or no such folder) leaves the manual absent.
    std::optional<std::filesystem::path> manual_root;
    // A compiler session of each chapter's own, where the examples' scratch
    // folders go, and the opener of the examples Open writes.
    WindowServices& window;
  };

  explicit DocumentationModel(Services services, QObject* parent = nullptr);
  // An index still being built is dropped when it comes back.
  ~DocumentationModel() override;

  // Opens the manual unless it is open: true once it is, false while there
  // is none; the reason when one is there but cannot be opened. On the
  // first opening of a visit the page is taken from the settings (the
  // launch chapter, else the last one), and the index build starts once.
  [[nodiscard]] std::expected<bool, std::string> open();
  // A new visit: the history goes, and the next open() takes the page from
  // the settings again. The manual and its index stay.
  void reset();

  const std::optional<core::Manual>& manual() const { return manual_; }
  // Built once, off the main thread; none until indexChanged().
  const std::shared_ptr<const core::ManualSearchIndex>& index() const { return index_; }
  const core::DocNavigation& navigation() const { return nav_; }
  // The code's text size at this visit's opening.
  double font_size() const { return font_size_; }
  // What the launch asked the chapter's examples to do, if anything.
  const std::optional<core::DocLaunchAction>& launch_action() const { return launch_action_; }
  // The search the launch asked for, if any.
  std::optional<std::string> launch_search() const;
  Scheduler& scheduler() const { return services_.scheduler; }

  // Each moves the page and remembers its chapter in the settings; false,
  // and nothing changes, when the page cannot move so.
  bool go(const std::string& id, std::optional<std::string> anchor, bool record);
  bool step(int offset);
  bool go_back();
  bool go_forward();

  // A runner of one chapter's examples; `alert` says why an example could
  // not be opened.
  std::unique_ptr<DocRunner> make_runner(DocRunner::Alert alert) const;

 signals:
  // The search index came back.
  void indexChanged();

 private:
  void remember_chapter();

  Services services_;
  std::optional<core::Manual> manual_;
  std::shared_ptr<const core::ManualSearchIndex> index_;
  core::DocNavigation nav_;
  bool visit_opened_ = false;
  bool index_started_ = false;
  double font_size_ = 13;
  std::optional<core::DocLaunchAction> launch_action_;
  Inbox inbox_;
};

}  // namespace tonvel_ui::models

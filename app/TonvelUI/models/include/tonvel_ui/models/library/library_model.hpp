#pragma once
// The state of a window's library workspace: the catalogue (built once,
// when the workspace is shown), the search text and the sections it leaves,
// the item the user chose, the one line of feedback of the last action and
// whether an insertion is being checked. Nothing of it is saved: the next
// visit of the workspace starts afresh.
//
// The actions (their sentences are core::library_text's): Copy puts an
// item's code on the clipboard; Insert places it
// in the project's main source once a trial compile on a session of its own
// finds no more errors than the source has now (else the code goes to the
// clipboard with the reason); Open a Copy copies a shipped example into the
// user's folder and opens the copy as a document. An insertion outlives
// the workspace: it runs in the care of the document's sources and still
// lands after the workspace is gone. Main thread only.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/core/library/library_catalogue.hpp"
#include "tonvel_ui/models/compiler_port.hpp"

namespace tonvel_ui::models {

class DocumentProject;
class SourceEdits;
class WindowServices;

class LibraryModel final : public QObject {
  Q_OBJECT

 public:
  struct Services {
    // The window's project and its sources: the main source is where
    // insertions go.
    const DocumentProject& project;
    SourceEdits& sources;
    // A compiler session for each insertion alone, and the opener of the
    // copies.
    WindowServices& window;
    // Builds the catalogue; called once, by the constructor.
    std::function<core::LibraryCatalogue()> catalogue = nullptr;
    // Puts plain text on the clipboard.
    std::function<void(const QString&)> set_clipboard = nullptr;
    // Where Open a Copy writes its copies.
    std::filesystem::path copies = {};
    // The Undo key as the platform writes it ("Ctrl+Z").
    QString undo_key = {};
  };

  explicit LibraryModel(Services services, QObject* parent = nullptr);
  ~LibraryModel() override;

  const core::LibraryCatalogue& catalogue() const { return catalogue_; }
  // The search bar's summary of the whole catalogue; the query leaves it.
  const std::string& counts() const { return counts_; }

  const std::string& query() const { return query_; }
  // Filters the catalogue at once with the text as typed.
  void set_query(std::string query);
  // The sections the query leaves, in display order.
  const std::vector<core::LibrarySection>& sections() const { return sections_; }

  // The id of the item the user chose; none before the first choice.
  const std::optional<std::string>& selection() const { return selection_; }
  void set_selection(std::optional<std::string> id);
  // The chosen item when listed, else the first listed item, else none.
  // Falling back leaves the selection as it is.
  const core::LibraryItem* shown_item() const;
  // Whether the chosen item is listed (its row is highlighted).
  bool selection_listed() const;
  // Chooses an engine's item and leaves the query alone.
  void show_engine(const std::string& model);

  const std::optional<std::string>& message() const { return message_; }
  bool busy() const { return busy_; }

  void copy(const core::LibraryItem& item);
  // Starts an insertion into the main source; ends through message() and
  // busy(). Does nothing while one is under way.
  void insert(const core::LibraryItem& item);
  void open_copy(const core::LibraryExample& example);

 signals:
  void queryChanged();
  void sectionsChanged();
  void selectionChanged();
  void messageChanged();
  void busyChanged();

 private:
  friend class LibraryInsertionRun;

  void set_message(std::string message);
  void set_busy(bool busy);

  const DocumentProject& project_;
  SourceEdits& sources_;
  WindowServices& window_;
  std::function<void(const QString&)> set_clipboard_;
  std::filesystem::path copies_;
  QString undo_key_;

  const core::LibraryCatalogue catalogue_;
  const std::string counts_;
  std::string query_;
  std::vector<core::LibrarySection> sections_;
  std::optional<std::string> selection_;
  std::optional<std::string> message_;
  bool busy_ = false;
};

}  // namespace tonvel_ui::models

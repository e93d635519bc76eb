#pragma once
// What the compiler workspace of a window holds while it is shown: the
// compiler's three documents ("ast", "program", "graph") as the session
// gave them, as browsable trees, the decoded mixing graph, the compiled
// revision they belong to, and the outcome of the last export. It fetches
// once when the workspace opens and again after every compile that made a
// program; a failed compile changes nothing here.
//
// The three artefacts are fetched one after the other. A newer compile
// starts a new fetch; the answers of an older one that come back later are
// dropped whole, so what shows always belongs to the latest request.
// Everything goes with the workspace: an answer arriving after it closed
// reaches nothing.

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ui/core/graph_document.hpp"
#include "tonvel_ui/core/json_tree.hpp"

namespace tonvel_ui::models {

class DocumentModel;

class CompilerInspector final : public QObject {
  Q_OBJECT

 public:
  // The revision before any fetch: no compiled revision is ever this.
  static constexpr std::int64_t kNothingLoaded = -2;

  explicit CompilerInspector(DocumentModel& model, QObject* parent = nullptr);

  // By kind, the trees of the artefacts that are JSON; shared with the
  // tree views, which keep their expansion in them.
  const std::map<std::string, std::shared_ptr<core::JSONTree>, std::less<>>& trees() const { return trees_; }
  // By kind, every artefact the session gave, exactly as it gave it.
  const std::map<std::string, std::string, std::less<>>& texts() const { return texts_; }
  const std::optional<core::GraphDocument>& graph() const { return graph_; }
  std::int64_t loaded_revision() const { return loaded_revision_; }
  // What the last export did; set by exports only.
  const std::optional<std::string>& message() const { return message_; }

  // Fetches the artefacts when a compile newer than the loaded one exists.
  void reload();

  // The name the save dialog suggests for a kind: the title, the kind and
  // ".json", made safe as a file name.
  std::string suggested_name(std::string_view kind) const;
  // Writes the kind's text to `path` (atomically, replacing what the user
  // chose to replace) and says how it went in `message`. Nothing happens
  // for a kind without a text.
  void export_json(std::string_view kind, const std::filesystem::path& path);

  // Shows a span of a tree in the code: file 0 is the main source; spans
  // in other files cannot be shown.
  void reveal(const core::JSONSpan& span);

 signals:
  void artefactsChanged();
  void messageChanged();

 private:
  struct Fetch;
  void fetch_next(std::shared_ptr<Fetch> fetch);
  void commit(Fetch& fetch);

  DocumentModel& model_;
  std::map<std::string, std::shared_ptr<core::JSONTree>, std::less<>> trees_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::optional<core::GraphDocument> graph_;
  std::int64_t loaded_revision_ = kNothingLoaded;
  std::optional<std::string> message_;
  // Counts fetches; only the latest may commit.
  std::uint64_t generation_ = 0;
};

}  // namespace tonvel_ui::models

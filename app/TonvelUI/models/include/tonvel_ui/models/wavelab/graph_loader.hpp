#pragma once
// What the wave lab's graph tool lists: the mixing graph of the document's
// last good compile, read from the compiler session's "graph" export and
// named after the compiled timeline. It loads when the tool shows and again
// whenever the compiled revision changes.
//
// A load asks the session for the export; when the answer comes back, the
// timeline is read again (a compile may have landed meanwhile) and the text
// is read on the executor, off the main thread; the summary comes back to
// the main thread. A newer load drops the answers of older ones, and a
// document that was never compiled has no summary. Nothing is kept beyond
// the last summary, and answers arriving after the loader went reach
// nothing.

#include <QObject>
#include <cstdint>
#include <optional>

#include "tonvel_ui/core/wavelab/graph_summary.hpp"
#include "tonvel_ui/models/inbox.hpp"

namespace tonvel_ui::models {

class CompileCycle;
class CompilerPort;
class Executor;

class GraphLoader final : public QObject {
  Q_OBJECT

 public:
  // The revision before any load: no compiled revision is ever this.
  static constexpr std::int64_t kNothingLoaded = -2;

  // The parts of the window's document the loader uses.
  struct Parts {
    // The compiled revision and timeline.
    const CompileCycle& cycle;
    // The document's session, which exports the graph.
    CompilerPort& compiler;
    // Where the export is read.
    Executor& executor;
  };

  // Loads at once.
  explicit GraphLoader(Parts parts, QObject* parent = nullptr);
  ~GraphLoader() override;

  // None before the first load ends, without a timeline, or when the export
  // is unreadable.
  const std::optional<core::GraphSummary>& summary() const { return summary_; }
  // The compiled revision of the latest load begun.
  std::int64_t loaded_revision() const { return loaded_revision_; }

  // Loads when the compiled revision differs from the one last loaded.
  void reload();

 signals:
  void summaryChanged();

 private:
  void finish(std::uint64_t generation, std::optional<core::GraphSummary> summary);

  Parts parts_;
  std::optional<core::GraphSummary> summary_;
  std::int64_t loaded_revision_ = kNothingLoaded;
  // Counts loads; only the latest may set the summary.
  std::uint64_t generation_ = 0;
  Inbox inbox_;
};

}  // namespace tonvel_ui::models

/*
 * Keeps a summary of the compiled program's graph, rebuilt whenever the compiled revision changes.
 * The compiler exports the graph as JSON, and a worker parses it against a copy of the current
 * timeline. A generation number taken at each reload lets only the newest reload's summary land,
 * and finish emits only when the summary differs from the one shown.
 */
#include "tonvel_ui/models/wavelab/graph_loader.hpp"

#include <QPointer>
#include <memory>
#include <string>

#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/executor.hpp"

namespace tonvel_ui::models {

GraphLoader::GraphLoader(Parts parts, QObject* parent) : QObject(parent), parts_(parts) {
  connect(&parts_.cycle, &CompileCycle::compiledRevisionChanged, this, &GraphLoader::reload);
  reload();
}

GraphLoader::~GraphLoader() { inbox_.close(); }

void GraphLoader::reload() {
  const CompileCycle& cycle = parts_.cycle;
  const std::int64_t revision = cycle.compiled_revision();
  // A revision already loaded, including the one from the constructor, starts nothing.
  if (revision == loaded_revision_) return;
  loaded_revision_ = revision;
  const std::uint64_t generation = ++generation_;
  if (!cycle.timeline()) {
    finish(generation, std::nullopt);
    return;
  }
  auto parsed = inbox_.reply<std::optional<core::GraphSummary>>(
      [this, generation](std::optional<core::GraphSummary> summary) { finish(generation, std::move(summary)); });
  QPointer<GraphLoader> self(this);
  parts_.compiler.export_json("graph", [self, generation, parsed = std::move(parsed)](std::string text) {
    if (!self || generation != self->generation_) return;
    // The timeline as it is now, which a compile may have replaced while
    // the session exported.
    const auto& now = self->parts_.cycle.timeline();
    // A shared copy, so the worker reads the timeline while the main thread may replace it.
    auto timeline = now ? std::make_shared<const tonvel_bridge::Timeline>(*now) : nullptr;
    self->parts_.executor.post([text = std::move(text), timeline = std::move(timeline), parsed] {
      parsed(core::GraphSummary::parse(text, timeline.get()));
    });
  });
}

void GraphLoader::finish(std::uint64_t generation, std::optional<core::GraphSummary> summary) {
  if (generation != generation_ || summary == summary_) return;
  summary_ = std::move(summary);
  emit summaryChanged();
}

}  // namespace tonvel_ui::models

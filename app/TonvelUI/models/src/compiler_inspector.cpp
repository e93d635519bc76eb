/*
 * Keeps the compiler's artefacts for the last compiled revision. Each change of compiled revision
 * starts a fetch that asks for every artefact kind in turn, one request at a time, and gathers
 * trees and texts in a Fetch. Only when all kinds have answered does commit replace the shown
 * trees, texts and graph together, and a generation counter lets a newer fetch void an older one
 * still under way. Artefact texts can be written to disk with the outcome reported as a message,
 * and a span in the main file can be revealed in the source editor.
 */
#include "tonvel_ui/models/compiler_inspector.hpp"

#include <QPointer>

#include "tonvel_design/core/format.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_ui/core/compiler_artefact.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/compiler_port.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"

namespace tonvel_ui::models {

// One fetch under way: what it has gathered so far.
struct CompilerInspector::Fetch {
  // Each answer compares this with the inspector's generation_, and any mismatch discards the
  // fetch.
  std::uint64_t generation = 0;
  // This is the index into kArtefactKinds of the kind asked for next.
  std::size_t next = 0;
  std::map<std::string, std::shared_ptr<core::JSONTree>, std::less<>> trees;
  std::map<std::string, std::string, std::less<>> texts;
};

CompilerInspector::CompilerInspector(DocumentModel& model, QObject* parent) : QObject(parent), model_(model) {
  connect(&model_.compile_cycle(), &CompileCycle::compiledRevisionChanged, this, &CompilerInspector::reload);
}

void CompilerInspector::reload() {
  const std::int64_t revision = model_.compile_cycle().compiled_revision();
  // A signal for a revision that is already loaded starts nothing.
  if (revision == loaded_revision_) return;
  loaded_revision_ = revision;
  auto fetch = std::make_shared<Fetch>();
  fetch->generation = ++generation_;
  fetch_next(std::move(fetch));
}

void CompilerInspector::fetch_next(std::shared_ptr<Fetch> fetch) {
  // Once every kind has answered, the fetch commits; with an empty kind list it would commit empty
  // maps at once.
  if (fetch->next == core::kArtefactKinds.size()) {
    commit(*fetch);
    return;
  }
  const std::string kind(core::kArtefactKinds[fetch->next]);
  QPointer<CompilerInspector> self(this);
  model_.compiler().export_json(kind, [self, fetch, kind](std::string answer) {
    // A newer fetch has begun: this one's results are dropped whole.
    if (!self || fetch->generation != self->generation_) return;
    // An answer that take_artefact rejects leaves that kind out of both maps, and one without a
    // tree still keeps its text.
    if (auto artefact = core::take_artefact(std::move(answer))) {
      if (artefact->tree) {
        auto tree = std::make_shared<core::JSONTree>(std::move(*artefact->tree));
        // The nodes open in the tree this one replaces open again, with all
        // their ancestors, where the same paths exist.
        if (auto old = self->trees_.find(kind); old != self->trees_.end()) {
          for (const std::string& path : old->second->expanded()) tree->expand_to(path + "/x");
        }
        fetch->trees.emplace(kind, std::move(tree));
      }
      fetch->texts.emplace(kind, std::move(artefact->text));
    }
    // The fetch moves on whether or not the answer decoded, so one bad kind never stalls the rest.
    ++fetch->next;
    self->fetch_next(fetch);
  });
}

void CompilerInspector::commit(Fetch& fetch) {
  trees_ = std::move(fetch.trees);
  texts_ = std::move(fetch.texts);
  // The graph is cleared before decoding, so new artefacts without a graph leave no outdated
  // diagram.
  graph_.reset();
  if (auto text = texts_.find("graph"); text != texts_.end()) {
    // A graph that does not decode shows no diagram; the reason is not shown.
    if (auto graph = core::GraphDocument::decode(text->second)) graph_ = std::move(*graph);
  }
  emit artefactsChanged();
}

std::string CompilerInspector::suggested_name(std::string_view kind) const {
  return core::artefact_file_name(model_.compile_cycle().title(), kind);
}

void CompilerInspector::export_json(std::string_view kind, const std::filesystem::path& path) {
  const auto text = texts_.find(kind);
  // Exporting a kind absent from the last commit does nothing and posts no message.
  if (text == texts_.end()) return;
  const std::string name = path.filename().string();
  // The save dialog has asked before replacing a file.
  auto written = tonvel_base::write_atomic(path, text->second, true);
  if (written) {
    message_ = "Wrote " + name + " (" +
               tonvel_design::core::format::bytes(static_cast<std::int64_t>(text->second.size())) + ")";
  } else if (written.error().failure == tonvel_base::AtomicWriteFailure::NoFileName) {
    message_ = "Could not write \u201C" + path.string() + "\u201D: it names no file.";
  } else {
    message_ = "Could not write \u201C" + name + "\u201D: " + written.error().reason + ".";
  }
  emit messageChanged();
}

void CompilerInspector::reveal(const core::JSONSpan& span) {
  // Only spans whose file is 0 are revealed, and they are shown in the main source.
  if (span.file != 0) return;
  model_.sources().reveal(model_.project().main_path(), span.start, span.end);
}

}  // namespace tonvel_ui::models

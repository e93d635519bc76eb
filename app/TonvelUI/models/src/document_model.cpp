#include "tonvel_ui/models/document_model.hpp"

#include "tonvel_ui/models/assistant/document_workspace.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/transport.hpp"

namespace tonvel_ui::models {

DocumentModel::DocumentModel(TonvelDocument* document, DocumentContent content, Services services,
                             QObject* parent)
    : QObject(parent),
      audio_(services.audio),
      scheduler_(services.scheduler),
      executor_(services.executor),
      compiler_(std::move(services.compiler)) {
  // Each part is made with the parts it calls, which exist before it; the
  // compile cycle learns of the playback, made after it, once it exists.
  project_.reset(new DocumentProject(document, std::move(content.bundle), content.is_project));
  compile_cycle_.reset(new CompileCycle(*project_, *compiler_, scheduler_));
  transport_.reset(new Transport(this, audio_, scheduler_, *compiler_, *project_, *compile_cycle_));
  compile_cycle_->attach(*transport_);
  studio_edits_.reset(new StudioEdits(*project_, *compile_cycle_, *transport_));
  sources_.reset(new SourceEdits(*project_, *compile_cycle_, *compiler_));
  preview_export_.reset(
      new PreviewExport(*project_, *compile_cycle_, *compiler_, scheduler_, executor_, std::move(services.decode)));
  assistant_workspace_ = std::make_unique<DocumentWorkspace>(*project_, *sources_, *preview_export_);
  connect(sources_.get(), &SourceEdits::revealing, this, [this] { set_space(core::Space::code); });
}

DocumentModel::DocumentModel(TonvelDocument& document, Services services, QObject* parent)
    : DocumentModel(&document, document.box().content(), std::move(services), parent) {}

DocumentModel::DocumentModel(std::string source, Services services, QObject* parent)
    : DocumentModel(nullptr,
                    DocumentContent{SharedBundle(tonvel_project::TonvelProjectBundle("Untitled", std::move(source), "")),
                                    false},
                    std::move(services), parent) {}

DocumentModel::~DocumentModel() {
  // Nobody will see a preview or a render still under way: let the session
  // drop them rather than finish them.
  preview_export_->cancel_preview();
  preview_export_->cancel_renders();
}

UndoManager* DocumentModel::undo_manager() const { return project_->undo_manager(); }

void DocumentModel::set_undo_manager(UndoManager* manager) { project_->set_undo_manager(manager); }

void DocumentModel::set_space(core::Space space) {
  if (space == space_) return;
  space_ = space;
  emit spaceChanged();
}

void DocumentModel::close() {
  compile_cycle_->cancel_scheduled();
  preview_export_->cancel_preview();
  preview_export_->cancel_renders();
  transport_->stop_ticker();
  transport_->release_engine();
}

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_document_model.cpp"

#include "tonvel_ui/models/document_model.hpp"

#include "tonvel_ui/models/bridge_compiler.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio_edits.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"
#include "tonvel_ui/models/transport.hpp"

namespace tonvel_ui::models {

DocumentModel::DocumentModel(TonvelDocument* document, DocumentContent content, Services services,
                             QObject* parent)
    : QObject(parent),
      audio_(services.audio),
      scheduler_(services.scheduler),
      executor_(services.executor),
      decode_(std::move(services.decode)),
      compiler_(services.compiler ? std::move(services.compiler) : std::make_unique<BridgeCompiler>()) {
  // The parts reach each other through this owner; each is made once the
  // ones it reads at construction exist.
  project_.reset(new DocumentProject(*this, document, std::move(content.bundle), content.is_project));
  compile_cycle_.reset(new CompileCycle(*this));
  transport_.reset(new Transport(*this));
  studio_edits_.reset(new StudioEdits(*this));
  sources_.reset(new SourceEdits(*this));
  preview_export_.reset(new PreviewExport(*this));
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

// Construction, the properties callers write, and the derived values.

#include <algorithm>

#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

namespace tonvel_ui::models {

DocumentModel::DocumentModel(TonvelDocument* document, DocumentContent content, AudioPort& audio,
                             Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      document_(document),
      bundle_(std::move(content.bundle)),
      is_project_(content.is_project),
      audio_(audio),
      scheduler_(scheduler),
      compiler_(std::make_unique<tonvel_bridge::CompilerSession>()),
      external_edit_token_(tonvel_project::Uuid::random()),
      scratch_id_(tonvel_project::Uuid::random()) {
  selected_source_ = bundle_.manifest.main;
  last_tick_ = scheduler_.now();
}

DocumentModel::DocumentModel(TonvelDocument& document, AudioPort& audio, Scheduler& scheduler, QObject* parent)
    : DocumentModel(&document, document.box().content(), audio, scheduler, parent) {}

DocumentModel::DocumentModel(std::string source, AudioPort& audio, Scheduler& scheduler, QObject* parent)
    : DocumentModel(nullptr,
                    DocumentContent{SharedBundle(tonvel_project::TonvelProjectBundle("Untitled", std::move(source), "")),
                                    false},
                    audio, scheduler, parent) {}

DocumentModel::~DocumentModel() {
  // Nobody will see a preview still rendering; let the session drop it
  // rather than finish it before the model can go.
  if (preview_cancel_) preview_cancel_->cancel();
}

template <typename T>
void DocumentModel::assign(T& field, T value, void (DocumentModel::*signal)()) {
  if (field == value) return;
  field = std::move(value);
  emit(this->*signal)();
}

// The types assigned through `assign` in the other files of the model.
template void DocumentModel::assign(RunState&, RunState, void (DocumentModel::*)());
template void DocumentModel::assign(bool&, bool, void (DocumentModel::*)());
template void DocumentModel::assign(double&, double, void (DocumentModel::*)());
template void DocumentModel::assign(std::int64_t&, std::int64_t, void (DocumentModel::*)());
template void DocumentModel::assign(std::optional<std::string>&, std::optional<std::string>,
                                    void (DocumentModel::*)());
template void DocumentModel::assign(std::string&, std::string, void (DocumentModel::*)());
template void DocumentModel::assign(std::vector<tonvel_bridge::TonvelDiagnostic>&,
                                    std::vector<tonvel_bridge::TonvelDiagnostic>, void (DocumentModel::*)());
template void DocumentModel::assign(tonvel_bridge::CompileStats&, tonvel_bridge::CompileStats,
                                    void (DocumentModel::*)());
template void DocumentModel::assign(std::vector<tonvel_bridge::OverrideConflict>&,
                                    std::vector<tonvel_bridge::OverrideConflict>, void (DocumentModel::*)());
template void DocumentModel::assign(std::optional<tonvel_bridge::Timeline>&, std::optional<tonvel_bridge::Timeline>,
                                    void (DocumentModel::*)());
template void DocumentModel::assign(EngineStatistics&, EngineStatistics, void (DocumentModel::*)());

std::vector<std::string> DocumentModel::source_paths() const {
  std::vector<std::string> others;
  for (const auto& [path, text] : bundle_.sources) {
    if (path != main_path()) others.push_back(path);
  }
  std::stable_sort(others.begin(), others.end(),
                   [](const std::string& a, const std::string& b) { return core::unicode_less(a, b); });
  std::vector<std::string> out;
  if (bundle_.sources.contains(main_path())) out.push_back(main_path());
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

std::optional<std::string> DocumentModel::text(const std::string& path) const {
  const std::string* t = bundle_.source(path);
  return t ? std::optional<std::string>(*t) : std::nullopt;
}

std::map<std::string, std::string> DocumentModel::project_instruments() const {
  std::map<std::string, std::string> out;
  for (const auto& [path, text] : bundle_.instruments) out.emplace(path, *text);
  return out;
}

std::string DocumentModel::title() const { return timeline_ ? timeline_->title : bundle_.manifest.name; }

std::string DocumentModel::compile_name() const {
  if (is_project_) return bundle_.manifest.main;
  if (file_url_ && file_url_->has_filename()) return file_url_->filename().string();
  return "main.tonvel";
}

void DocumentModel::set_file_url(std::optional<std::filesystem::path> url) {
  if (url == file_url_) return;
  file_url_ = std::move(url);
  root_changed_ = true;
  emit fileUrlChanged();
}

void DocumentModel::set_selected_source(std::string path) {
  assign(selected_source_, std::move(path), &DocumentModel::selectedSourceChanged);
}

void DocumentModel::set_live_reload(bool on) { assign(live_reload_, on, &DocumentModel::liveReloadChanged); }

void DocumentModel::set_selected_track(std::optional<std::int64_t> track) {
  if (track == selected_track_) return;
  selected_track_ = track;
  emit selectedTrackChanged();
}

void DocumentModel::mark_saved() {
  const bool was = is_modified();
  saved_revision_ = revision_;
  if (was) emit modifiedChanged();
}

void DocumentModel::content_changed() {
  const bool was_modified = is_modified();
  ++revision_;
  emit revisionChanged();
  if (is_modified() != was_modified) emit modifiedChanged();
  if (document_) document_->box().set_content(DocumentContent{bundle_, is_project_});
}

void DocumentModel::renew_external_edit_token() {
  external_edit_token_ = tonvel_project::Uuid::random();
  emit externalEditTokenChanged();
}

void DocumentModel::register_undo(std::function<void()> handler, const QString& name, bool named) {
  if (!undo_manager_) return;
  undo_manager_->register_undo(std::move(handler));
  if (named) undo_manager_->set_action_name(name);
}

}  // namespace tonvel_ui::models

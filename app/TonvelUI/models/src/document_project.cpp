/*
 * Holds a document's bundle of sources, instruments and studio state, with its file location and a
 * revision counter. Every mutation goes through changed, which emits bundleChanged and
 * revisionChanged and tracks the modified flag against the saved revision. It also copies the
 * content into the owning document's box when there is one. set_file_url raises a root-changed
 * flag that the compile cycle consumes through take_root_changed, and documents that are not
 * projects get a random scratch id for their cache directory.
 */
#include "tonvel_ui/models/document_project.hpp"

#include <algorithm>

#include "tonvel_project/locations.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

namespace tonvel_ui::models {

DocumentProject::DocumentProject(TonvelDocument* document, SharedBundle bundle, bool is_project)
    : document_(document),
      bundle_(std::move(bundle)),
      is_project_(is_project),
      scratch_id_(tonvel_project::Uuid::random()) {}

void DocumentProject::set_file_url(std::optional<std::filesystem::path> url) {
  // Setting the same location again neither marks the root as changed nor emits a signal.
  if (url == file_url_) return;
  file_url_ = std::move(url);
  root_changed_ = true;
  emit fileUrlChanged();
}

void DocumentProject::mark_saved() {
  const bool was = is_modified();
  // The current revision becomes the saved one, and modifiedChanged fires only if the document had
  // been modified.
  saved_revision_ = revision_;
  if (was) emit modifiedChanged();
}

std::vector<std::string> DocumentProject::source_paths() const {
  std::vector<std::string> others;
  for (const auto& [path, text] : bundle_.sources) {
    if (path != main_path()) others.push_back(path);
  }
  // The other paths are sorted with unicode_less. The main path leads the list, but only if the
  // bundle actually holds it.
  std::stable_sort(others.begin(), others.end(),
                   [](const std::string& a, const std::string& b) { return core::unicode_less(a, b); });
  std::vector<std::string> out;
  if (bundle_.sources.contains(main_path())) out.push_back(main_path());
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

std::optional<std::string> DocumentProject::text(const std::string& path) const {
  const std::string* t = bundle_.source(path);
  return t ? std::optional<std::string>(*t) : std::nullopt;
}

std::map<std::string, std::string> DocumentProject::project_instruments() const {
  std::map<std::string, std::string> out;
  for (const auto& [path, text] : bundle_.instruments) out.emplace(path, *text);
  return out;
}

std::string DocumentProject::compile_name() const {
  if (is_project_) return bundle_.manifest.main;
  // A project compiles under its manifest's main, a saved single file under its own file name, and
  // an unsaved one under main.tonvel.
  if (file_url_ && file_url_->has_filename()) return file_url_->filename().string();
  return "main.tonvel";
}

core::ShownSourceNames DocumentProject::shown_source_names() const {
  // This is empty for projects and unnamed files. Otherwise it pairs the manifest's main with the
  // file name, the two names that compile_name can differ between.
  if (is_project_ || !file_url_ || !file_url_->has_filename()) return {};
  return {bundle_.manifest.main, file_url_->filename().string()};
}

std::filesystem::path DocumentProject::cache_directory() const {
  // A project's caches follow its manifest id; other documents use the scratch id, which is new
  // for each DocumentProject.
  return tonvel_project::ProjectLocations(is_project_ ? bundle_.manifest.id : scratch_id_).caches;
}

void DocumentProject::set_source(const std::string& path, SharedText text) {
  bundle_.sources[path] = std::move(text);
  changed();
}

void DocumentProject::erase_source(const std::string& path) {
  bundle_.sources.erase(path);
  changed();
}

void DocumentProject::set_instrument(const std::string& path, SharedText text) {
  bundle_.instruments[path] = std::move(text);
  changed();
}

void DocumentProject::erase_instrument(const std::string& path) {
  bundle_.instruments.erase(path);
  changed();
}

std::optional<tonvel_project::StudioState> DocumentProject::edit_studio(
    const std::function<void(tonvel_project::StudioState&)>& edit) {
  tonvel_project::StudioState old = bundle_.studio;
  edit(bundle_.studio);
  // An edit that leaves the studio equal counts as no change: nothing is emitted and nullopt is
  // returned. Otherwise the prior state is returned so the caller can restore it.
  if (bundle_.studio == old) return std::nullopt;
  changed();
  return old;
}

void DocumentProject::changed() {
  emit bundleChanged();
  // The modified flag is read before the revision moves, so a change either way emits
  // modifiedChanged exactly once.
  const bool was_modified = is_modified();
  ++revision_;
  emit revisionChanged();
  if (is_modified() != was_modified) emit modifiedChanged();
  // The whole bundle is copied into the document's box on every change.
  if (document_) document_->box().set_content(DocumentContent{bundle_, is_project_});
}

UndoManager* DocumentProject::undo_manager() const { return undo_.data(); }

void DocumentProject::set_undo_manager(UndoManager* manager) { undo_ = manager; }

void DocumentProject::register_undo(std::function<void()> handler, const std::optional<QString>& name,
                                    const void* owner) {
  // With no undo manager attached, the handler and its name are dropped.
  if (!undo_) return;
  undo_->register_undo(std::move(handler), owner);
  if (name) undo_->set_action_name(*name);
}

// The flag is returned and cleared, so each change of location is reported once.
bool DocumentProject::take_root_changed() { return std::exchange(root_changed_, false); }

}  // namespace tonvel_ui::models

// Compiled here, not in the target's shared moc unit, so that a change to
// this header rebuilds only what includes it.
#include "tonvel_ui/models/moc_document_project.cpp"

/*
 * Loads a document either as one plain text file or as a project bundle, and saves it back either
 * as the bare main source or as the whole bundle. read and open pick the path: open turns a
 * folder, or a project.json inside a folder, into a project read. Content sits in a shared
 * ContentBox, which also records the keys written by earlier saves and decides when a backup is
 * due. Project saves stamp the app version, may write a backup, and record the written keys only
 * on success.
 */
#include "tonvel_ui/models/tonvel_document.hpp"

#include <fmt/format.h>

#include <chrono>

#include "tonvel_base/atomic_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_project/locations.hpp"
#include "tonvel_ui/models/templates.hpp"

#ifndef TONVEL_APP_VERSION
// An empty version makes app_version report "dev".
#define TONVEL_APP_VERSION ""
#endif

namespace tonvel_ui::models {

namespace fs = std::filesystem;
using tonvel_project::FileNode;
using tonvel_project::Instant;
using tonvel_project::TonvelProjectBundle;

namespace {

Instant system_now() {
  // The wall clock that saves and backups use by default, cut to nanoseconds.
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

// The name without its extension (the text after the last ".").
std::string without_extension(const std::string& name) {
  // "song.tonvel" gives "song", "a.b.c" gives "a.b", and a name with no dot is kept whole.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::set<std::string> keys_of(const SharedBundle& bundle) {
  std::set<std::string> keys;
  // A set, so a path that appears in both maps is counted once.
  for (const auto& [path, text] : bundle.sources) keys.insert(path);
  for (const auto& [path, text] : bundle.instruments) keys.insert(path);
  return keys;
}

}  // namespace

std::string DocumentReadError::description() const {
  switch (kind) {
    case Kind::NoContents:
      return fmt::format("The file “{}” could not be read.", name);
    case Kind::NotUtf8:
      return fmt::format("The file “{}” is not UTF-8 text.", name);
    case Kind::Project:
      break;
  }
  // For project errors, the message comes from the project error itself rather than from the file
  // name.
  return project.error_description();
}

std::string TonvelDocument::app_version() {
  const std::string version = TONVEL_APP_VERSION;
  return "ZUPH Tonvel " + (version.empty() ? std::string("dev") : version);
}

TonvelDocument::TonvelDocument() : TonvelDocument(std::string(templates::kStarter), true) {}

// A new document is named "Untitled", with no original file node and no warnings.
TonvelDocument::TonvelDocument(std::string source, bool is_project)
    : TonvelDocument(DocumentContent{SharedBundle(TonvelProjectBundle("Untitled", std::move(source), app_version())),
                                     is_project},
                     nullptr, {}) {}

TonvelDocument::TonvelDocument(DocumentContent content, FileNode::Ptr original, std::vector<std::string> warnings)
    : box_(std::make_shared<ContentBox>(std::move(content))),
      original_(std::move(original)),
      open_warnings_(std::move(warnings)),
      wall_clock_(system_now) {}

std::expected<std::unique_ptr<TonvelDocument>, DocumentReadError> TonvelDocument::read(const FileNode::Ptr& node,
                                                                                      bool is_project) {
  // Empty when there is no node or the node has no preferred name.
  const std::string file_name = node && !node->preferred_name().empty() ? node->preferred_name() : std::string();
  // Only a non-project, existing non-folder node is read as plain text; everything else, including
  // a null node, goes to the bundle reader.
  if (!is_project && node && !node->is_folder()) {
    const std::string shown = file_name.empty() ? "file" : file_name;
    if (!node->is_regular_file()) return std::unexpected(DocumentReadError{DocumentReadError::Kind::NoContents, {}, shown});
    // The size is checked before reading, so oversized files are not loaded, and checked again on
    // the bytes in case no size was known.
    if (auto size = node->size(); size && *size > TonvelProjectBundle::kMaxSourceBytes) {
      return std::unexpected(
          DocumentReadError{DocumentReadError::Kind::Project, tonvel_project::ProjectError::too_large(shown), shown});
    }
    auto bytes = node->contents();
    if (!bytes) return std::unexpected(DocumentReadError{DocumentReadError::Kind::NoContents, {}, shown});
    if (bytes->size() > TonvelProjectBundle::kMaxSourceBytes) {
      return std::unexpected(
          DocumentReadError{DocumentReadError::Kind::Project, tonvel_project::ProjectError::too_large(shown), shown});
    }
    if (!tonvel_base::valid_utf8(*bytes)) {
      return std::unexpected(DocumentReadError{DocumentReadError::Kind::NotUtf8, {}, shown});
    }
    const std::string name = file_name.empty() ? "Untitled" : without_extension(file_name);
    DocumentContent content{SharedBundle(TonvelProjectBundle(name, std::move(*bytes), app_version())), false};
    return std::unique_ptr<TonvelDocument>(new TonvelDocument(std::move(content), nullptr, {}));
  }
  auto bundle = TonvelProjectBundle::read(node);
  if (!bundle) return std::unexpected(DocumentReadError{DocumentReadError::Kind::Project, bundle.error(), file_name});
  // The warnings move to the document, so the stored bundle no longer carries them.
  std::vector<std::string> warnings = std::move(bundle->read_warnings);
  bundle->read_warnings.clear();
  if (bundle->migrated_from_format) {
    warnings.push_back(fmt::format("This project was saved in an older format ({}); it will be updated when you save.",
                                   *bundle->migrated_from_format));
  }
  DocumentContent content{SharedBundle(std::move(*bundle)), true};
  // The node it was read from is kept, so file_wrapper can build on it when no existing node is
  // given.
  return std::unique_ptr<TonvelDocument>(new TonvelDocument(std::move(content), node, std::move(warnings)));
}

std::expected<std::unique_ptr<TonvelDocument>, DocumentReadError> TonvelDocument::open(const fs::path& path) {
  fs::path target = path;
  std::error_code ec;
  // symlink_status does not follow links, and on error the status is not a directory, so the path
  // is then treated as a file.
  const fs::file_status status = fs::symlink_status(path, ec);
  bool project = fs::is_directory(status);
  // A path to project.json whose parent is a folder opens that folder as the project.
  if (!project && path.filename() == "project.json" && fs::is_directory(fs::symlink_status(path.parent_path(), ec))) {
    target = path.parent_path();
    project = true;
  }
  auto node = FileNode::snapshot(target);
  if (!node) {
    return std::unexpected(DocumentReadError{DocumentReadError::Kind::NoContents, {}, target.filename().string()});
  }
  return read(*node, project);
}

TonvelProjectBundle TonvelDocument::bundle_to_save(const DocumentContent& snapshot) {
  TonvelProjectBundle bundle = snapshot.bundle.bundle();
  bundle.manifest.written_by = app_version();
  const std::set<std::string> written = box_->written_keys();
  // Keys written by earlier saves are added to the keys as read.
  bundle.keys_as_read.insert(written.begin(), written.end());
  return bundle;
}

void TonvelDocument::back_up(const TonvelProjectBundle& bundle, Instant now) {
  if (!box_->should_back_up(now, kBackupInterval)) return;
  const tonvel_project::ProjectLocations locations(bundle.manifest.id);
  const tonvel_project::BackupStore store(locations.backups, kBackupsKept);
  // A backup that cannot be written never stops the save.
  (void)store.save(bundle.sources, now);
}

std::expected<FileNode::Ptr, tonvel_project::PackageError> TonvelDocument::file_wrapper(
    const DocumentContent& snapshot, bool as_source, const FileNode::Ptr& existing) {
  // A source-only save wraps just the main source text, with no backup and no key tracking.
  if (as_source) return FileNode::file(snapshot.bundle.main_source());
  const Instant now = wall_clock_();
  TonvelProjectBundle bundle = bundle_to_save(snapshot);
  back_up(bundle, now);
  auto tree = bundle.file_wrapper(existing ? existing : original_, now);
  // Written keys are recorded only when the tree was built.
  if (tree) box_->add_written_keys(keys_of(snapshot.bundle));
  return tree;
}

std::expected<void, std::string> TonvelDocument::save(const fs::path& path, bool as_source) {
  const DocumentContent content = snapshot();
  // A source save atomically writes only the main source; the manifest, backups and written keys
  // are untouched.
  if (as_source) {
    auto written = tonvel_base::write_atomic(path, content.bundle.main_source(), true);
    if (!written) return std::unexpected(fmt::format("{} could not be saved: {}", path.filename().string(), written.error().reason));
    return {};
  }
  const Instant now = wall_clock_();
  TonvelProjectBundle bundle = bundle_to_save(content);
  back_up(bundle, now);
  auto written = bundle.write(path, now);
  if (!written) return std::unexpected(tonvel_project::describe(written.error()));
  box_->add_written_keys(keys_of(content.bundle));
  return {};
}

}  // namespace tonvel_ui::models

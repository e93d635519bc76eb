#pragma once
// The file behind one document window: a project package (a folder
// "<name>.tonvelproject") or a single source file. It reads what was opened
// into a content box shared with the window's model, and saves a snapshot
// of that box, making a timed backup of a project's sources on the way.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_project/bundle.hpp"
#include "tonvel_project/file_tree.hpp"
#include "tonvel_ui/models/content_box.hpp"

namespace tonvel_ui::models {

// The document types the application declares.
inline constexpr std::string_view kProjectType = "ai.quillet.zuph.tonvel.project";
inline constexpr std::string_view kSourceType = "ai.quillet.zuph.tonvel.source";
inline constexpr std::string_view kInstrumentType = "ai.quillet.zuph.tonvel.instrument";

// Why a document could not be opened.
struct DocumentReadError {
  enum class Kind {
    NoContents,  // a single file whose contents cannot be read
    NotUtf8,     // a single file that is not UTF-8 text
    Project,     // the package reader's own error (or a single file too large)
  };
  Kind kind = Kind::NoContents;
  tonvel_project::ProjectError project;
  std::string name;  // the file's name, for the message

  std::string description() const;
};

class TonvelDocument {
 public:
  // The seconds between two backups of one document.
  static constexpr double kBackupInterval = 120;
  // How many backups a project keeps.
  static constexpr int kBackupsKept = 20;

  // A new document: the starter text as main source, named "Untitled".
  TonvelDocument();
  // A document over one source text.
  TonvelDocument(std::string source, bool is_project);

  // Reads a package snapshot (any folder), or a single source file when
  // `is_project` is false and the node is not a folder.
  [[nodiscard]] static std::expected<std::unique_ptr<TonvelDocument>, DocumentReadError> read(
      const tonvel_project::FileNode::Ptr& node, bool is_project);
  // Opens what is at `path`: a folder, or the project.json inside one, is a
  // project; a regular file is a single source.
  [[nodiscard]] static std::expected<std::unique_ptr<TonvelDocument>, DocumentReadError> open(
      const std::filesystem::path& path);

  // "ZUPH Tonvel " and the application's version.
  static std::string app_version();

  ContentBox& box() { return *box_; }
  std::shared_ptr<ContentBox> shared_box() const { return box_; }
  const std::vector<std::string>& open_warnings() const { return open_warnings_; }
  const tonvel_project::FileNode::Ptr& original() const { return original_; }

  DocumentContent snapshot() const { return box_->content(); }

  // The tree of a save of `snapshot`: the main source's text alone, or the
  // package built over `existing` (else the package as opened), after a
  // backup when one is due. A failed backup does not stop the save.
  [[nodiscard]] std::expected<tonvel_project::FileNode::Ptr, tonvel_project::PackageError> file_wrapper(
      const DocumentContent& snapshot, bool as_source, const tonvel_project::FileNode::Ptr& existing);

  // Saves the box's content at `path`: the main source's text written
  // atomically, or the package written in place (after the backup rule).
  [[nodiscard]] std::expected<void, std::string> save(const std::filesystem::path& path, bool as_source);

  // The wall clock of manifest dates and backups; tests set their own.
  void set_wall_clock(std::function<tonvel_project::Instant()> clock) { wall_clock_ = std::move(clock); }

 private:
  TonvelDocument(DocumentContent content, tonvel_project::FileNode::Ptr original, std::vector<std::string> warnings);

  // The bundle a package save writes: the writer stamped, the keys of
  // earlier saves remembered so that a removed source's file goes too.
  tonvel_project::TonvelProjectBundle bundle_to_save(const DocumentContent& snapshot);
  void back_up(const tonvel_project::TonvelProjectBundle& bundle, tonvel_project::Instant now);

  std::shared_ptr<ContentBox> box_;
  tonvel_project::FileNode::Ptr original_;
  std::vector<std::string> open_warnings_;
  std::function<tonvel_project::Instant()> wall_clock_;
};

}  // namespace tonvel_ui::models

#pragma once
// A package as a tree of nodes: the folder snapshot through which a window
// reads a project and builds its next save. Nodes are immutable and shared,
// so a save can carry an entry of the previous package over as the very same
// node, without reading or copying it. Taken from disk with lstat: a symbolic
// link is a node of its own and is never followed; file contents are read
// only when asked for.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tonvel_project/project_error.hpp"

namespace tonvel_project {

class FileNode {
 public:
  enum class Kind { Folder, RegularFile, SymbolicLink, Other };
  using Ptr = std::shared_ptr<const FileNode>;
  using Children = std::map<std::string, Ptr>;

  static Ptr folder(Children children, std::string preferred_name = {});
  static Ptr file(std::string bytes, std::string preferred_name = {});
  // The tree below `path` as it is on disk now (the root itself taken with
  // lstat too). Fails only when `path` cannot be examined.
  [[nodiscard]] static std::expected<Ptr, FileSystemError> snapshot(const std::filesystem::path& path);

  Kind kind() const { return kind_; }
  bool is_folder() const { return kind_ == Kind::Folder; }
  bool is_regular_file() const { return kind_ == Kind::RegularFile; }
  const Children& children() const { return children_; }
  const std::string& preferred_name() const { return preferred_name_; }
  // Where a node taken from disk lives (empty for nodes built in memory).
  const std::filesystem::path& disk_path() const { return disk_path_; }

  // The bytes of a regular file: held in memory, or read from disk now
  // (without following a link that replaced the file meanwhile).
  [[nodiscard]] std::expected<std::string, std::string> contents() const;
  // The size of a regular file, when known without reading it.
  std::optional<std::uintmax_t> size() const;

 private:
  Kind kind_ = Kind::Other;
  Children children_;
  std::string preferred_name_;
  std::optional<std::string> bytes_;
  std::filesystem::path disk_path_;
  std::optional<std::uintmax_t> size_;

  static Ptr take(const std::filesystem::path& path, std::string name);
};

// The most a project file is read with when no smaller bound applies
// (manifest, studio state, a file of the tree): far above any document a
// person edits, low enough that a stray huge file cannot exhaust memory.
inline constexpr std::uint64_t kMaxReadBytes = 268'435'456;  // 256 MiB

// Reads a whole regular file of at most `max_bytes` bytes without following
// a symbolic link at its own name; a link, anything else or a larger file
// (even one that grows while it is read) fails.
[[nodiscard]] std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path,
                                                                        std::uint64_t max_bytes = kMaxReadBytes);

}  // namespace tonvel_project

/*
 * Builds a tree of file nodes either from bytes held in memory (folder, file) or by reading a path
 * on disk (snapshot, take). Disk entries are classified with lstat, so a symbolic link is kept as
 * a link node and never followed or descended into. A node read from disk keeps its path and the
 * size seen at that moment, and its bytes are read only when contents is called. read_regular_file
 * is the shared reader: it refuses links and reports a failure as short text.
 */
#include "tonvel_project/file_tree.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "tonvel_base/read_file.hpp"

namespace tonvel_project {

namespace fs = std::filesystem;

FileNode::Ptr FileNode::folder(Children children, std::string preferred_name) {
  auto node = std::make_shared<FileNode>();
  node->kind_ = Kind::Folder;
  node->children_ = std::move(children);
  node->preferred_name_ = std::move(preferred_name);
  return node;
}

FileNode::Ptr FileNode::file(std::string bytes, std::string preferred_name) {
  auto node = std::make_shared<FileNode>();
  node->kind_ = Kind::RegularFile;
  node->size_ = bytes.size();
  node->bytes_ = std::move(bytes);
  node->preferred_name_ = std::move(preferred_name);
  return node;
}

FileNode::Ptr FileNode::take(const fs::path& path, std::string name) {
  auto node = std::make_shared<FileNode>();
  node->preferred_name_ = std::move(name);
  node->disk_path_ = path;
  struct stat st {};
  // A path that cannot be lstat'ed below the root becomes an Other node instead of an error, so
  // one unreadable entry does not fail the whole snapshot.
  if (::lstat(path.c_str(), &st) != 0) {
    node->kind_ = Kind::Other;
  } else if (S_ISLNK(st.st_mode)) {
    node->kind_ = Kind::SymbolicLink;
  } else if (S_ISREG(st.st_mode)) {
    node->kind_ = Kind::RegularFile;
    node->size_ = static_cast<std::uintmax_t>(st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    node->kind_ = Kind::Folder;
    std::error_code ec;
    // Recursion goes through take for each child. If the listing fails part way, the folder keeps
    // the children read so far.
    for (fs::directory_iterator it(path, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string child = it->path().filename().string();
      node->children_.emplace(child, take(it->path(), child));
    }
  } else {
    node->kind_ = Kind::Other;
  }
  return node;
}

std::expected<FileNode::Ptr, FileSystemError> FileNode::snapshot(const fs::path& path) {
  struct stat st {};
  // Only the root is checked here, so a missing root is reported with the errno text; entries
  // below it fall back to Other nodes in take.
  if (::lstat(path.c_str(), &st) != 0) {
    return std::unexpected(FileSystemError{fmt::format("cannot read {}: {}", path.string(), std::strerror(errno))});
  }
  return take(path, path.filename().string());
}

std::expected<std::string, std::string> FileNode::contents() const {
  if (kind_ != Kind::RegularFile) return std::unexpected("not a regular file");
  // Bytes held in memory win. A disk node is read at call time, so its contents can differ from
  // the size recorded when it was taken.
  if (bytes_) return *bytes_;
  return read_regular_file(disk_path_);
}

std::optional<std::uintmax_t> FileNode::size() const { return size_; }

std::expected<std::string, std::string> read_regular_file(const fs::path& path, std::uint64_t max_bytes) {
  auto bytes = tonvel_base::read_whole_file(path, max_bytes, tonvel_base::Links::Refuse);
  if (bytes) return std::move(*bytes);
  // NotRegular is mapped to the same text that contents gives for a node that is not a regular
  // file.
  if (bytes.error().step == tonvel_base::ReadStep::NotRegular) {
    return std::unexpected(std::string("not a regular file"));
  }
  return std::unexpected(std::string(std::strerror(bytes.error().error)));
}

}  // namespace tonvel_project

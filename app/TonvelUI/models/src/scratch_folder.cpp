/*
 * Manages one private scratch directory under a parent folder, named from the prefix followed by
 * the text of Uuid::random(). The constructor only picks a path; make creates the directory with
 * mode 0700 and takes new names while names are taken, and remove deletes the whole tree, both on
 * demand and in the destructor. made_ records whether the current path was created by this object,
 * and remove does nothing unless it is set. After a removal, or when a made directory has
 * vanished, a new name is drawn so the old path is not reused.
 */
#include "tonvel_ui/models/scratch_folder.hpp"

#include <sys/stat.h>

#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tonvel_project/uuid.hpp"

namespace tonvel_ui::models {
namespace {

// lstat looks at the path itself and does not follow it, so a symbolic link counts as existing
// even when its target is missing.
bool exists_unfollowed(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Names taken by others are skipped this many times before giving up.
constexpr int kNameAttempts = 8;

}  // namespace

std::filesystem::path ScratchFolder::system_temporary_folder() {
  // TMPDIR when set, else /tmp.
  return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString());
}

// Only a candidate path is chosen here; nothing exists on disk until make succeeds.
ScratchFolder::ScratchFolder(std::filesystem::path parent, std::string_view prefix)
    : parent_(std::move(parent)), prefix_(prefix) {
  rename();
}

ScratchFolder::~ScratchFolder() { remove(); }

// Each call replaces path_ with a new candidate under parent_ and touches nothing on disk.
void ScratchFolder::rename() { path_ = parent_ / (prefix_ + tonvel_project::Uuid::random().text()); }

bool ScratchFolder::make(std::string* reason) {
  // A directory already made and still present is reused as it is.
  if (made_ && exists_unfollowed(path_)) return true;
  // The made directory has vanished, so a fresh name is taken rather than recreating the old path.
  if (made_) rename();
  made_ = false;
  std::error_code error;
  // The error is not checked here: if the parent cannot be made, the mkdir below fails and its
  // errno becomes the reason.
  std::filesystem::create_directories(parent_, error);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // mkdir fails with EEXIST when anything, a link included, already sits at the path, so an
    // existing entry is never taken over.
    if (::mkdir(path_.c_str(), 0700) == 0) {
      made_ = true;
      return true;
    }
    // Any failure other than a taken name ends the attempts at once.
    if (errno != EEXIST) break;
    rename();
  }
  // The reason is optional; passing null just skips the message.
  if (reason) *reason = std::strerror(errno);
  return false;
}

void ScratchFolder::remove() {
  if (!made_) return;
  std::error_code error;
  // remove_all deletes links themselves, never what they point to.
  std::filesystem::remove_all(path_, error);
  // Cleared before rename so that a second remove does nothing until make succeeds again.
  made_ = false;
  rename();
}

}  // namespace tonvel_ui::models

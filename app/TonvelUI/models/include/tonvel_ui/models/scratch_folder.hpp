#pragma once
// A private folder for files nobody else should see or keep: renders made
// only to be measured or heard. Its name is a prefix and a fresh upper-case
// UUID inside a parent folder (the system's temporary folder). It is made
// on first need with owner-only access, under a new name whenever the name
// is taken, so a folder someone else made is never used; and it is removed
// with everything in it, links not followed, when its owner is done.

#include <filesystem>
#include <string>
#include <string_view>

namespace tonvel_ui::models {

class ScratchFolder {
 public:
  // The system's temporary folder, where scratch folders go: the one rule,
  // which a window lends its workspaces as its temporary folder (a test's
  // fake lends another).
  static std::filesystem::path system_temporary_folder();

  // Names the folder; nothing is made yet.
  ScratchFolder(std::filesystem::path parent, std::string_view prefix);
  // Removes the folder when it was made.
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool made() const { return made_; }

  // Makes the folder unless it is there already (the parent too, when
  // missing); false when it cannot be made, with the system's reason.
  [[nodiscard]] bool make(std::string* reason = nullptr);
  // Removes the folder and everything in it; failures are ignored. A later
  // make() makes a new one under a new name.
  void remove();

 private:
  void rename();

  std::filesystem::path parent_;
  std::string prefix_;
  std::filesystem::path path_;
  bool made_ = false;
};

}  // namespace tonvel_ui::models

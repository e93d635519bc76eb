#pragma once
// A private folder from mkdtemp, removed with everything in it when the
// object goes, and whole-file helpers for laying out and reading back files.
//
//   tonvel_testing::TempDir dir;
//   dir.write("src/main.tonvel", "composition \"t\" {}");
//   EXPECT_EQ(dir.read("out.json"), expected);

#include <filesystem>
#include <string>
#include <string_view>

namespace tonvel_testing {

class TempDir {
 public:
  // Throws std::system_error when no folder can be made. `prefix` names the
  // folder (`<tmp>/<prefix>-XXXXXX`), to tell leftovers apart.
  explicit TempDir(std::string_view prefix = "tonvel-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's canonical path (no link on the way, as the code under test
  // often resolves paths before comparing them).
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

  // Writes a file under the folder, making its parent folders.
  void write(std::string_view relative, std::string_view bytes) const;
  // A file's bytes under the folder (empty when it cannot be read).
  std::string read(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path`, replacing it and making its parent folders;
// throws std::runtime_error when it cannot.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace tonvel_testing

#pragma once
// A private folder under the system's temporary folder for one test, and
// small helpers to lay out package trees in it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tonvel_project::testing {

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tonvel-project-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A format 2 manifest naming `main` as the main source.
inline std::string manifest_json(const std::string& main = "src/main.tonvel", const std::string& assets = "[]") {
  return R"({"format": 2, "id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": "Song",
            "languageVersion": "0.1", "main": ")" +
         main + R"(", "created": "2025-03-14T09:26:53Z", "modified": "2025-03-14T09:26:53Z",
            "assets": )" +
         assets + R"(, "writtenBy": "ZUPH Tonvel 1.0"})";
}

// A minimal package: project.json and src/main.tonvel.
inline void make_package(const std::filesystem::path& root, const std::string& main_text = "composition \"x\" {}\n") {
  write_file(root / "project.json", manifest_json());
  write_file(root / "src/main.tonvel", main_text);
}

}  // namespace tonvel_project::testing

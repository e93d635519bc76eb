#pragma once
// Files for the package manager's tests: a private folder from mkdtemp,
// removed with everything in it at the end of the test, and small helpers
// to lay out package folders in it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tonvel_pkg::testing {

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tonvel-pkg-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = std::filesystem::canonical(templ);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the file, creating its folders.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package.json of that name and version with the given dependencies
// object text.
inline std::string manifest_json(std::string_view name, std::string_view version,
                                 std::string_view dependencies = "{}") {
  return "{\"name\": \"" + std::string(name) + "\", \"version\": \"" + std::string(version) +
         "\", \"license\": \"MIT\", \"dependencies\": " + std::string(dependencies) + "}";
}

}  // namespace tonvel_pkg::testing

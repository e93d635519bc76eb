#pragma once
// A private folder under /tmp for the files a test writes, removed with
// everything in it when the test ends.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tonvel_bridge::testing {

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/tonvel-bridge-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace tonvel_bridge::testing

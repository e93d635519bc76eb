#pragma once
// Small helpers that lay out package trees in a test's private folder (the
// shared temporary folder and whole-file helpers of the engine's test
// support).

#include <filesystem>
#include <string>

#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_project::testing {

using tonvel_testing::read_file;
using tonvel_testing::TempDir;
using tonvel_testing::write_file;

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

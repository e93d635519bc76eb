#pragma once
// A private temporary project folder, removed with the fixture.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace tonvel_ffi {

class ProjectFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tonvel-ffi-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = std::filesystem::canonical(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes a file under the root, making its folders.
  void write(std::string_view relative, std::string_view text) {
    std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  std::filesystem::path root_;
};

}  // namespace tonvel_ffi

#pragma once
// A private temporary project folder, removed with the fixture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_testing {

class ProjectFolder : public ::testing::Test {
 protected:
  // Writes a file under the root, making its folders.
  void write(std::string_view relative, std::string_view text) { folder_.write(relative, text); }

  tonvel_testing::TempDir folder_{"tonvel-project"};
  const std::filesystem::path& root_ = folder_.path();
};

}  // namespace tonvel_testing

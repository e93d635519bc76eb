#pragma once
// Golden files of this module's documents, compared byte for byte. Set
// TONVEL_UPDATE_GOLDEN=1 to rewrite them after a deliberate change, then
// read the difference before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace tonvel_ffi {

inline void expect_golden(std::string_view relative, const std::string& got) {
  const std::filesystem::path path = std::filesystem::path(TONVEL_FIXTURES) / relative;
  if (std::getenv("TONVEL_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << got;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(got, text.str()) << "differs from " << path;
}

}  // namespace tonvel_ffi

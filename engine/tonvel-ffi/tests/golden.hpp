#pragma once
// Golden files of this module's documents, named relative to the fixtures
// folder and compared by the shared golden mechanism (TONVEL_UPDATE_GOLDENS=1
// rewrites them).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "tonvel_testing/golden.hpp"

namespace tonvel_ffi {

inline void expect_golden(std::string_view relative, const std::string& got) {
  EXPECT_TRUE(tonvel_testing::matches_golden(got, std::filesystem::path(TONVEL_FIXTURES) / relative));
}

}  // namespace tonvel_ffi

#pragma once
// Documents compared byte for byte with golden files:
//
//   EXPECT_TRUE(tonvel_testing::matches_golden(program_json(p), TONVEL_FIXTURES "/golden/small.program.json"));
//
// A mismatch names the first line that differs and shows the lines around
// it from both sides, prefixed "-" (golden) and "+" (actual), as a diff
// would. To accept new output, run the test binary with
// TONVEL_UPDATE_GOLDENS=1 in the environment: every golden compared is
// rewritten with what the test produced (the test still passes), and the
// change is reviewed with `git diff`.

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace tonvel_testing {

// The variable that turns comparing into rewriting.
inline constexpr const char* kUpdateGoldensVariable = "TONVEL_UPDATE_GOLDENS";

// Success when `actual` equals the golden file's bytes (or when goldens are
// being rewritten); otherwise a failure that shows where they part.
::testing::AssertionResult matches_golden(std::string_view actual, const std::filesystem::path& golden);

// Where two texts part, as matches_golden reports it: the first differing
// line with up to `context` lines around it. Empty when they are equal.
std::string first_difference(std::string_view expected, std::string_view actual, std::size_t context = 3);

}  // namespace tonvel_testing

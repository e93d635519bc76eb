// The shared test support: what the big-stack runner carries back, what the
// allocation counter sees, and that a temporary folder goes with its object.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_testing/big_stack.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_testing/doubling.hpp"
#include "tonvel_testing/golden.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_testing {
namespace {

// Deep enough to overflow the default 8 MiB stack, shallow enough for 256 MiB.
int depth(int n) {
  // The volatile array keeps each call's kilobyte on the stack, and adding frame[1] after the
  // recursive call keeps it from being a tail call; every frame is zero, so the result is n.
  volatile char frame[1024] = {};
  return n == 0 ? frame[0] : 1 + depth(n - 1) + frame[1];
}

TEST(BigStack, CarriesTheValueBack) {
  // The runner hands back a plain value and a move-only unique_ptr, and it runs a void lambda
  // exactly once.
  EXPECT_EQ(on_big_stack([] { return depth(20000); }), 20000);
  const auto text = on_big_stack([] { return std::make_unique<std::string>("moved"); });
  EXPECT_EQ(*text, "moved");
  int ran = 0;
  on_big_stack([&] { ++ran; });
  EXPECT_EQ(ran, 1);
}

TEST(BigStack, CarriesExceptionsBackWithTheirType) {
  // An exception from the body reaches the caller with its type and its what() text intact.
  EXPECT_THROW(on_big_stack([]() -> int { throw std::invalid_argument("bad"); }), std::invalid_argument);
  try {
    on_big_stack([] { throw std::out_of_range("where"); });
    FAIL() << "nothing thrown";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "where");
  }
}

TEST(AllocationScope, CountsThisThreadsAllocationsAndFrees) {
  AllocationScope heap;
  EXPECT_EQ(heap.allocations(), 0u);
  {
    // The unique_ptr's vector and that vector's buffer of eight ints are two allocations, and both
    // are freed when p leaves this block.
    auto p = std::make_unique<std::vector<int>>(8);
    EXPECT_EQ(heap.allocations(), 2u);
    EXPECT_EQ(heap.frees(), 0u);
  }
  EXPECT_EQ(heap.frees(), 2u);
}

TEST(AllocationScope, ProcessBytesCountEveryThread) {
  const std::uint64_t before = bytes_allocated_in_process();
  // The vector is made on the big-stack thread, so this thread's counters miss it while the
  // process byte total includes its 100000 bytes.
  on_big_stack([] { return std::vector<char>(100000).size(); });
  EXPECT_GE(bytes_allocated_in_process() - before, 100000u);
}

TEST(TempDir, HoldsFilesUntilItGoes) {
  std::filesystem::path kept;
  {
    TempDir dir("tonvel-support");
    kept = dir.path();
    dir.write("a/b/c.txt", "bytes\n");
    EXPECT_EQ(dir.read("a/b/c.txt"), "bytes\n");
    EXPECT_EQ(read_file(dir / "a/b/c.txt"), "bytes\n");
    EXPECT_EQ(dir.read("missing"), "");
    // The folder name starts with the prefix and a dash, taken from the mkdtemp template.
    EXPECT_EQ(kept.filename().string().rfind("tonvel-support-", 0), 0u);
  }
  // Destroying the object removed the folder together with its nested files.
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(Diagnostics, LinesCodesAndMatcher) {
  using tonvel_ir::diag::Span;
  const std::vector<Diagnostic> list{Diagnostic::error("P1002", Span{0, 1, 2}, "expected `)`"),
                                     Diagnostic::warning("S5001", Span{0, 3, 4}, "unused `x`")};
  EXPECT_EQ(diagnostic_lines(list), (std::vector<std::string>{"P1002 expected `)`", "S5001 unused `x`"}));
  // Only::Errors keeps the error P1002 and drops the warning S5001.
  EXPECT_EQ(diagnostic_lines(list, Only::Errors), (std::vector<std::string>{"P1002 expected `)`"}));
  EXPECT_EQ(diagnostic_codes(list), "P1002 S5001");
  EXPECT_THAT(list, ::testing::Contains(IsDiagnostic("S5001", "unused `x`")));
  // The message matcher compares the whole message, so a prefix of it does not match.
  EXPECT_THAT(list, ::testing::Not(::testing::Contains(IsDiagnostic("S5001", "unused"))));
  EXPECT_THAT(list[0], IsDiagnostic("P1002"));
}

TEST(Golden, ShowsWhereTheTextsPart) {
  EXPECT_EQ(first_difference("a\nb\n", "a\nb\n"), "");
  EXPECT_EQ(first_difference("a\nb\nc\n", "a\nB\nc\n", 1),
            "first difference at line 2, byte 1 of the line (golden 3 lines, actual 3 lines):\n"
            "  a\n- b\n- c\n+ B\n+ c\n");
  // The golden text runs out first, so no byte is named and only the extra actual line follows.
  EXPECT_EQ(first_difference("a\n", "a\nextra\n", 1),
            "first difference at line 2 (golden 1 lines, actual 2 lines):\n  a\n+ extra\n");
  const std::string long_line(300, 'x');
  // The difference is at byte 301 of a 601-byte line: each excerpt holds 60 x's, the differing
  // byte and 59 x's, with dots on both sides.
  EXPECT_EQ(first_difference(long_line + "a" + long_line, long_line + "b" + long_line),
            "first difference at line 1, byte 301 of the line:\n- ..." + std::string(60, 'x') + "a" +
                std::string(59, 'x') + "...\n+ ..." + std::string(60, 'x') + "b" + std::string(59, 'x') + "...\n");
  // Equal lines that differ only in the trailing newline get the message of their own.
  EXPECT_EQ(first_difference("a\n", "a"),
            "the texts differ only in the final newline (golden has one, actual has none)\n");
}

TEST(Golden, ComparesBytesAndNamesAMissingGolden) {
  TempDir dir("tonvel-golden");
  dir.write("doc.json", "{\n  \"a\": 1\n}\n");
  EXPECT_TRUE(matches_golden("{\n  \"a\": 1\n}\n", dir / "doc.json"));
  const auto differs = matches_golden("{\n  \"a\": 2\n}\n", dir / "doc.json");
  EXPECT_FALSE(differs);
  // The failure message carries the differing lines of golden and output.
  EXPECT_NE(std::string(differs.message()).find("-   \"a\": 1\n- }\n+   \"a\": 2\n"), std::string::npos) << differs.message();
  // A golden file that does not exist fails the assertion instead of passing.
  EXPECT_FALSE(matches_golden("x", dir / "none.json"));
}

TEST(Doubling, TimesBothSizesAndJudgesTheirRatio) {
  std::vector<std::size_t> made;
  std::vector<std::size_t> worked;
  const DoublingTimes times = time_doubling(
      10,
      [&](std::size_t size) {
        made.push_back(size);
        return std::string(size, 'x');
      },
      [&](const std::string& input) {
        worked.push_back(input.size());
        // The larger input takes clearly longer than the smaller one, yet
        // linearly, so the three runs asked for are enough.
        std::this_thread::sleep_for(std::chrono::milliseconds(input.size() / 10));
      },
      3);
  // make runs once for each size, and the work alternates between the two inputs; taking 1 and 2
  // ms, the work looks linear, so the runs stop after the third.
  EXPECT_EQ(made, (std::vector<std::size_t>{10, 20}));
  EXPECT_EQ(worked, (std::vector<std::size_t>{10, 20, 10, 20, 10, 20}));
  EXPECT_EQ(times.size, 10u);
  EXPECT_GE(times.single, 0.0);

  EXPECT_EQ(repeated_to("ab", 5), "ababab");
  EXPECT_EQ(repeated_to("ab", 0), "");

  // The test expects a ratio of 2.1 to count as linear, and describe prints milliseconds and the
  // ratio to two places.
  const DoublingTimes linear{1000, 0.010, 0.021};
  EXPECT_TRUE(linear.grows_linearly());
  EXPECT_EQ(linear.describe(), "1000 bytes: 10.000 ms; 2000 bytes: 21.000 ms (2.10 times)");
  // A ratio of 4 is expected not to count as linear.
  EXPECT_FALSE((DoublingTimes{1000, 0.010, 0.040}).grows_linearly());
}

TEST(Doubling, WorkThatLooksQuadraticRunsLongerAndStaysQuadratic) {
  int turns = 0;
  const DoublingTimes times = time_doubling(
      2, [](std::size_t size) { return std::string(size, 'x'); },
      [&](const std::string& input) {
        turns += 1;
        // The work takes 4 ms at size 2 and 16 ms at size 4, a ratio near 4, so the loop never
        // stops early.
        std::this_thread::sleep_for(std::chrono::milliseconds(input.size() * input.size()));
      },
      2);
  EXPECT_FALSE(times.grows_linearly()) << times.describe();
  // Four times the 2 runs asked for, each run timing both inputs: 16 calls.
  EXPECT_EQ(turns, 2 * 4 * 2);
}

}  // namespace
}  // namespace tonvel_testing

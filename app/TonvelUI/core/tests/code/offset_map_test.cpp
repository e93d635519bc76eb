#include "tonvel_ui/core/code/offset_map.hpp"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

#include "tonvel_base/utf8.hpp"
#include "tonvel_testing/alloc_counter.hpp"

namespace tonvel_ui::core {
namespace {

using Checkpoints = std::vector<OffsetMap::Checkpoint>;

TEST(OffsetMap, Vectors) {
  struct Case {
    const char* name;
    std::string text;
    Checkpoints checkpoints;
    std::vector<std::pair<std::int64_t, std::int64_t>> utf8_to_utf16;
    std::vector<std::pair<std::int64_t, std::int64_t>> utf16_to_utf8;
  };
  const Case cases[] = {
      {"empty", "", {}, {{0, 0}, {5, 0}, {-1, 0}}, {{0, 0}, {3, 0}}},
      {"ascii", "abc", {}, {{2, 2}, {10, 3}, {-5, 0}}, {{1, 1}, {9, 3}, {-2, 0}}},
      {"two-byte scalar", "a\xC3\xA9 b", {{1, 1}, {3, 2}}, {{3, 2}, {5, 4}, {1, 1}}, {{2, 3}, {4, 5}, {1, 1}}},
      {"astral scalar first", "\xF0\x9F\x8E\xB5x", {{0, 0}, {4, 2}}, {{4, 2}, {5, 3}}, {{2, 4}, {3, 5}}},
      // Two in a row: the shared boundary appears twice and maps to itself.
      {"two in a row", "\xC3\xA9\xE2\x82\xAC", {{0, 0}, {2, 1}, {2, 1}, {5, 2}}, {{2, 1}, {5, 2}}, {{1, 2}, {2, 5}}},
      // Inside a scalar: carried linearly from its start, capped at the count.
      {"inside a scalar", "\xC3\xA9", {{0, 0}, {2, 1}}, {{1, 1}, {2, 1}}, {{1, 2}}},
      {"inside an astral scalar", "\xF0\x9F\x8E\xB5", {{0, 0}, {4, 2}}, {{1, 1}, {3, 2}}, {{1, 1}}},
      // A stray continuation byte and a truncated sequence: one unit each.
      {"invalid bytes", "a\x80" "b\xE2\x82", {}, {{2, 2}, {4, 4}}, {{3, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OffsetMap map(c.text);
    EXPECT_EQ(map.checkpoints(), c.checkpoints);
    EXPECT_EQ(map.utf8_count(), static_cast<std::int64_t>(c.text.size()));
    for (auto [from, to] : c.utf8_to_utf16) EXPECT_EQ(map.utf16_from_utf8(from), to) << "utf8 " << from;
    for (auto [from, to] : c.utf16_to_utf8) EXPECT_EQ(map.utf8_from_utf16(from), to) << "utf16 " << from;
  }
}

TEST(OffsetMap, RangesClampAndReversedRangesAreEmptyAtTheirStart) {
  const OffsetMap ascii("abcdefg");
  EXPECT_EQ(ascii.utf16_range(5, 2), (Utf16Range{5, 0}));
  EXPECT_EQ(ascii.utf16_range(2, 100), (Utf16Range{2, 5}));
  EXPECT_EQ(ascii.utf16_range(-3, 1), (Utf16Range{0, 1}));
  const OffsetMap accented("a\xC3\xA9 b");  // a é space b
  EXPECT_EQ(accented.utf16_range(1, 3), (Utf16Range{1, 1}));
  EXPECT_EQ(accented.utf16_range(0, 5), (Utf16Range{0, 4}));
  EXPECT_EQ(OffsetMap().utf16_range(3, 9), (Utf16Range{0, 0}));
}

// Mostly-ASCII sources are the common case: their map holds nothing, and no
// conversion allocates.
TEST(OffsetMap, AsciiAndConversionsAllocateNothing) {
  const std::string ascii(100000, 'a');
  const OffsetMap mixed("a\xC3\xA9 b \xF0\x9F\x8E\xB5 c");
  tonvel_testing::AllocationScope heap;
  const OffsetMap map(ascii);
  std::int64_t sum = map.utf16_from_utf8(77) + map.utf8_from_utf16(5000);
  for (std::int64_t i = -1; i < 14; ++i) sum += mixed.utf16_from_utf8(i) + mixed.utf8_from_utf16(i);
  sum += mixed.utf16_range(3, 9).length;
  EXPECT_EQ(heap.allocations(), 0u);
  EXPECT_GT(sum, 0);
}

// The UTF-16 length of each UTF-8 prefix, as ICU converts it.
std::int64_t icu_utf16_length(std::string_view prefix) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, prefix.data(), static_cast<int32_t>(prefix.size()), &status);
  EXPECT_TRUE(status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status)) << u_errorName(status);
  return length;
}

// Random text drawn from ASCII, two-, three- and four-byte scalars; at every
// scalar boundary both directions agree with ICU's prefix lengths.
TEST(OffsetMap, AgreesWithIcuAtEveryScalarBoundary) {
  std::mt19937 random(20240517);
  const char32_t pools[][6] = {
      {U'a', U'{', U'\n', U' ', U'\t', U'\r'},
      {0xE9, 0xA0, 0x3B1, 0x5D0, 0x7FF, 0x80},
      {0x20AC, 0x2028, 0x2029, 0x4E2D, 0xFFFD, 0xE000},
      {0x1F3B5, 0x10000, 0x10FFFF, 0x1D11E, 0x20000, 0x1F600},
  };
  for (int round = 0; round < 40; ++round) {
    std::string text;
    std::vector<std::size_t> boundaries{0};
    const int scalars = static_cast<int>(random() % 200);
    for (int i = 0; i < scalars; ++i) {
      // Mostly ASCII, as sources are, with runs of the other widths.
      const std::size_t pool = random() % 3 == 0 ? random() % 4 : 0;
      tonvel_base::append_utf8(text, pools[pool][random() % 6]);
      boundaries.push_back(text.size());
    }
    const OffsetMap map(text);
    ASSERT_EQ(map.utf16_count(), icu_utf16_length(text));
    // The walker gives the map's answers whatever the order of its offsets:
    // ascending runs, steps back and out-of-range values.
    OffsetMap::Utf8Walker walker(map);
    for (int i = 0; i < 300; ++i) {
      const auto size = static_cast<std::int64_t>(text.size());
      const std::int64_t at = random() % 4 == 0 ? static_cast<std::int64_t>(random() % (size + 20)) - 10
                                                : std::min<std::int64_t>(size + 3, i * size / 250);
      ASSERT_EQ(walker.utf16_from_utf8(at), map.utf16_from_utf8(at)) << "round " << round << " at " << at;
    }
    for (std::size_t b : boundaries) {
      const std::int64_t expected16 = icu_utf16_length(std::string_view(text).substr(0, b));
      ASSERT_EQ(map.utf16_from_utf8(static_cast<std::int64_t>(b)), expected16) << "round " << round << " at " << b;
      ASSERT_EQ(map.utf8_from_utf16(expected16), static_cast<std::int64_t>(b)) << "round " << round << " at " << b;
    }
  }
}

}  // namespace
}  // namespace tonvel_ui::core

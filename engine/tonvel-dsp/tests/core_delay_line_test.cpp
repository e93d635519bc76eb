/*
 * Checks DelayLine sizing, integer and fractional reads, clear and allocation-free access; each
 * test builds a fresh line, writes a known ramp and reads it back by delay.
 */
#include <gtest/gtest.h>

#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/core/delay_line.hpp"

namespace {

using tonvel_dsp::core::DelayLine;

TEST(CoreDelayLine, LengthIsPowerOfTwoAboveNPlusThree) {
  struct Case {
    size_t n;
    size_t length;
  };
  // The length is the smallest power of two strictly above n + 3, never under 8: n = 5 gives 8,
  // which is not above itself, so 16; n = 0 still gets 8.
  const Case cases[] = {{0, 8}, {4, 8}, {5, 16}, {12, 16}, {13, 32}, {1000, 1024}, {1020, 1024},
                        {1021, 2048}};
  for (const Case& c : cases) {
    const DelayLine line(c.n);
    EXPECT_EQ(line.size(), c.length) << c.n;
    EXPECT_EQ(line.mask, c.length - 1) << c.n;
    EXPECT_EQ(line.write_index, 0u);
  }
}

TEST(CoreDelayLine, ReadReturnsSampleWrittenDTicksAgo) {
  // Ten asks for 16 slots, so the 40 writes wrap twice and delay 17 lands on the same slot as
  // delay 1.
  DelayLine line(10);
  for (int i = 1; i <= 40; ++i) line.write(static_cast<float>(i));  // wraps twice
  for (uint32_t d = 1; d <= 16; ++d) EXPECT_EQ(line.read(d), 41.0f - d) << d;
  // A delay longer than the line reads older wrapped samples.
  EXPECT_EQ(line.read(17), line.read(1));
}

TEST(CoreDelayLine, ReadLinearInterpolatesBetweenNeighbours) {
  DelayLine line(8);
  // Eight also gives 16 slots; the last writes are 64, 81 and 100, so 2.25 yields 81 - 0.25 × 17 =
  // 76.75.
  for (int i = 1; i <= 10; ++i) line.write(static_cast<float>(i * i));
  // delay 2 holds 81, delay 3 holds 64
  EXPECT_EQ(line.read_linear(2.0f), 81.0f);
  EXPECT_EQ(line.read_linear(2.25f), 81.0f + 0.25f * (64.0f - 81.0f));
  EXPECT_EQ(line.read_linear(3.0f), 64.0f);
}

TEST(CoreDelayLine, ClearKeepsWriteIndex) {
  DelayLine line(4);
  for (int i = 0; i < 3; ++i) line.write(1.0f);
  line.clear();
  EXPECT_EQ(line.write_index, 3u);
  for (uint32_t d = 1; d <= 8; ++d) EXPECT_EQ(line.read(d), 0.0f);
}

TEST(CoreDelayLine, AccessesDoNotAllocate) {
  DelayLine line(100);
  tonvel_testing::AllocationScope counter;
  float acc = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    acc += line.read(50) + line.read_linear(20.5f);
    line.write(static_cast<float>(i));
  }
  EXPECT_EQ(counter.allocations(), 0u);
  EXPECT_NE(acc, 0.0f);
}

}  // namespace

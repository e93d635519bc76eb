// The single-producer single-consumer ring.

#include "tonvel_runtime/spsc/ring.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace tonvel_runtime::spsc {
namespace {

// The 65th push into capacity 64 is refused and hands the item back; one pop frees a slot for it.
TEST(SpscRing, HoldsItsCapacityThenRefuses) {
  auto [producer, consumer] = ring<int>(64);
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(producer.push(i).has_value()) << i;
  auto refused = producer.push(64);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), 64);  // the item comes back
  EXPECT_EQ(consumer.pop(), 0);
  EXPECT_TRUE(producer.push(64).has_value());
  for (int i = 1; i <= 64; ++i) EXPECT_EQ(consumer.pop(), i);
  EXPECT_EQ(consumer.pop(), std::nullopt);
}

// Capacity rounds up to a power of two: 100 becomes 128, and 0 becomes 1.
TEST(SpscRing, CapacityIsAPowerOfTwo) {
  EXPECT_EQ(Ring<int>(100).capacity(), 128u);
  EXPECT_EQ(Ring<int>(0).capacity(), 1u);
}

// Two pushes copy the pointer (use_count 3); popping moves one into `first`. Leaving the scope
// destroys it and the item still in the ring, so use_count drops back to 1.
TEST(SpscRing, MovesOwnedItemsAndDropsWhatIsLeft) {
  auto counter = std::make_shared<int>(0);
  {
    auto [producer, consumer] = ring<std::shared_ptr<int>>(4);
    ASSERT_TRUE(producer.push(counter).has_value());
    ASSERT_TRUE(producer.push(counter).has_value());
    EXPECT_EQ(counter.use_count(), 3);
    auto first = consumer.pop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get(), counter.get());
  }
  EXPECT_EQ(counter.use_count(), 1);
}

TEST(SpscRing, PassesEveryItemInOrderBetweenThreads) {
  auto [producer, consumer] = ring<std::uint64_t>(64);
  constexpr std::uint64_t kItems = 100000;
  // The producer moves into the writer thread, and both sides spin. Capacity 64 against 100000
  // items forces wrap-arounds and refused pushes while order is checked.
  std::thread writer([&, p = std::move(producer)]() mutable {
    for (std::uint64_t i = 0; i < kItems;) {
      if (p.push(i)) ++i;
    }
  });
  std::uint64_t expected = 0;
  while (expected < kItems) {
    if (auto item = consumer.pop()) {
      ASSERT_EQ(*item, expected);
      ++expected;
    }
  }
  writer.join();
}

}  // namespace
}  // namespace tonvel_runtime::spsc

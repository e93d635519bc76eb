// The shared engine state: meters, callback timing, transport and the scope
// rings' latest-frames read.

#include "tonvel_runtime/shared/shared.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tonvel_runtime::shared {
namespace {

// Built at 48000, which makes position 24000 read as 0.5 seconds below.
std::unique_ptr<Shared> make_shared_state() { return std::make_unique<Shared>(48000); }

// Flat meter indices: 0 to 255 are kind 0, 256 to 319 kind 1 (319 reads as index 63), 320 the
// master.
TEST(SharedMeter, SlotsByKindAndIndex) {
  auto s = make_shared_state();
  s->update_meter(255, 0.5f, 0.25f, 0.0f, 0.0f, 0);
  s->update_meter(319, 0.75f, 0.0f, 0.0f, 0.0f, 0);
  s->update_meter(320, 0.125f, 0.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(s->meter(0, 255).peak_left, 0.5f);
  EXPECT_EQ(s->meter(1, 63).peak_left, 0.75f);
  // Any other kind is the master; its index is ignored.
  EXPECT_EQ(s->meter(7, 99).peak_left, 0.125f);
  // Out of range: zeros without reading (slot 255 was not touched).
  s->update_meter(255, 0.5f, 0.25f, 0.0f, 0.0f, 3);
  // Out-of-range slots read as zeros. The clips of slot 255 stay 3, because the read above had
  // already cleared it before the update of 3.
  EXPECT_EQ(s->meter(0, 256), MeterReading{});
  EXPECT_EQ(s->meter(1, 64), MeterReading{});
  EXPECT_EQ(s->meter(0, 255).clips, 3u);
}

// Two updates to one slot: peaks keep the larger value per channel (0.5 over 0.3, 1.2 over 0.9)
// and clips add (2 + 1 = 3). rms reads as the square root of the third and fourth arguments:
// sqrt(0.25) = 0.5 and sqrt(0.0625) = 0.25.
TEST(SharedMeter, ReadingTakesPeaksAndClipsButKeepsTheLevel) {
  auto s = make_shared_state();
  s->update_meter(4, 0.5f, 0.9f, 0.25f, 0.0625f, 2);
  s->update_meter(4, 0.3f, 1.2f, 0.25f, 0.0625f, 1);
  const MeterReading first = s->meter(0, 4);
  EXPECT_EQ(first.peak_left, 0.5f);
  EXPECT_EQ(first.peak_right, 1.2f);
  EXPECT_EQ(first.rms_left, 0.5f);
  EXPECT_EQ(first.rms_right, 0.25f);
  EXPECT_EQ(first.clips, 3u);
  // The first read cleared the peaks and clips; rms stays.
  const MeterReading second = s->meter(0, 4);
  EXPECT_EQ(second.peak_left, 0.0f);
  EXPECT_EQ(second.peak_right, 0.0f);
  EXPECT_EQ(second.clips, 0u);
  EXPECT_EQ(second.rms_left, 0.5f);
  EXPECT_EQ(second.rms_right, 0.25f);
}

// Times are passed in nanoseconds (1000 gives a 1 µs mean and max). Quantiles report the upper
// edge of a 5 µs bin, so 1 µs reads as 5.
TEST(SharedTiming, QuantilesFromTheHistogram) {
  auto s = make_shared_state();
  EXPECT_EQ(s->timing().p50_us, 0.0);  // nothing timed
  for (int i = 0; i < 10; ++i) s->record_callback(1000, 64);
  TimingStats fast = s->timing();
  EXPECT_EQ(fast.callbacks, 10u);
  EXPECT_DOUBLE_EQ(fast.mean_us, 1.0);
  EXPECT_EQ(fast.p50_us, 5.0);
  EXPECT_EQ(fast.p95_us, 5.0);
  EXPECT_EQ(fast.p99_us, 5.0);
  EXPECT_EQ(fast.p999_us, 5.0);
  EXPECT_EQ(fast.max_us, 1.0);
  EXPECT_EQ(fast.overruns, 0u);

  s->reset_timing();
  for (int i = 0; i < 999; ++i) s->record_callback(4000, 64);
  // 12 ms exceeds the 64 frames' 1.33 ms at 48000 and counts as an overrun. p999 stays 5 because
  // 999 of the 1000 times lie in the first bin.
  s->record_callback(12000000, 64);  // 12 ms for 1.3 ms of audio
  TimingStats slow = s->timing();
  EXPECT_EQ(slow.callbacks, 1000u);
  EXPECT_EQ(slow.p999_us, 5.0);
  EXPECT_EQ(slow.max_us, 12000.0);
  EXPECT_EQ(slow.overruns, 1u);
  // Zero frames leave no time budget, so any time overruns; the next call (25 µs for 64 frames)
  // does not.
  s->record_callback(1001, 0);  // no frames but some time: an overrun
  s->record_callback(25000, 64);  // bin 5
  EXPECT_EQ(s->timing().overruns, 2u);

  s->reset_timing();
  EXPECT_EQ(s->timing().callbacks, 0u);
  EXPECT_EQ(s->timing().max_us, 0.0);
}

TEST(SharedTiming, LastBinReportsTheMaximum) {
  auto s = make_shared_state();
  s->record_callback(20000000, 48000);  // 20 ms: bin 2000
  // A lone time in the last bin reports the maximum rather than a bin edge. With a second time of
  // 30 µs, the median falls in bin 6 and reads as 35.
  EXPECT_EQ(s->timing().p50_us, 20000.0);
  s->record_callback(30000, 48000);  // bin 6: 35 µs, below the max
  EXPECT_EQ(s->timing().p50_us, 35.0);
}

TEST(SharedState, TransportAndPosition) {
  auto s = make_shared_state();
  for (std::uint8_t t = 0; t < 4; ++t) {
    s->set_transport(static_cast<Transport>(t));
    EXPECT_EQ(s->transport_state(), t);
  }
  // An unknown transport value reads back as 0.
  s->set_transport(static_cast<Transport>(9));
  EXPECT_EQ(s->transport_state(), 0);
  s->set_position(24000);
  EXPECT_DOUBLE_EQ(s->position_seconds(), 0.5);
  s->add_scrubbed(5);
  s->add_scrubbed(2);
  EXPECT_EQ(s->scrubbed_samples(), 7u);
  EXPECT_EQ(s->underruns(), 0u);
}

// An empty ring returns 0 frames written and zero-fills. After 100 frames, the output is
// right-aligned: 924 zeros, then 1 to 100.
TEST(ScopeRingRead, LatestFramesWithZerosBeforeTheStart) {
  auto ring = std::make_unique<ScopeRing>();
  std::vector<float> l(1024, 9.0f), r(1024, 9.0f);
  EXPECT_EQ(ring->read_latest(l, r), 0u);
  EXPECT_EQ(l, std::vector<float>(1024, 0.0f));

  std::vector<float> a(100), b(100);
  for (int i = 0; i < 100; ++i) {
    a[i] = static_cast<float>(i + 1);
    b[i] = -static_cast<float>(i + 1);
  }
  ring->append(a, b);
  EXPECT_EQ(ring->read_latest(l, r), 100u);
  for (int j = 0; j < 924; ++j) ASSERT_EQ(l[j], 0.0f) << j;
  EXPECT_EQ(l[924], 1.0f);
  EXPECT_EQ(l[1023], 100.0f);
  EXPECT_EQ(r[1023], -100.0f);
}

// 2100 × 64 = 134400 frames written. Only the latest 65536 are copied into the front of the
// buffer, and the rest stays at -1. clear zeroes the content but keeps the frames-written count.
TEST(ScopeRingRead, CopiesAtMostHalfTheRingAndWrapsAround) {
  auto ring = std::make_unique<ScopeRing>();
  std::vector<float> block(64);
  // 2100 blocks: past one full turn of the ring.
  for (int n = 0; n < 2100; ++n) {
    for (int i = 0; i < 64; ++i) block[i] = static_cast<float>(n * 64 + i);
    ring->append(block, block);
  }
  std::vector<float> l(100000, -1.0f), r(100000, -1.0f);
  const std::uint64_t end = ring->read_latest(l, r);
  EXPECT_EQ(end, 2100u * 64u);
  EXPECT_EQ(l[65535], static_cast<float>(end - 1));
  EXPECT_EQ(l[0], static_cast<float>(end - 65536));
  EXPECT_EQ(l[65536], -1.0f);  // beyond the 65536 copied
  ring->clear();
  EXPECT_EQ(ring->frames_written(), end);
  ring->read_latest(l, r);
  EXPECT_EQ(l[65535], 0.0f);
}

}  // namespace
}  // namespace tonvel_runtime::shared

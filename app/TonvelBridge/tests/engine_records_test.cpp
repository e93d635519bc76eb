/*
 * Tests the plain engine records: raw codes for strip kinds and transport states, the JSON form of
 * a strip id, equality and hashing of strip ids and meter readings, conversion of the library's
 * meter and statistics records, and the defaults of empty statistics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "answers.hpp"
#include "tonvel_bridge/decode.hpp"
#include "tonvel_bridge/engine_records.hpp"

namespace tonvel_bridge {
namespace {

using testing::answer_of;

// Strip kind codes are 0 for track, 1 for bus and 2 for master, and transport code 2 is paused.
// Codes past the end, or negative codes, give nullopt.
TEST(EngineRecords, RawValuesOfKindsAndStates) {
  EXPECT_EQ(strip_kind_from_raw(0), StripKind::track);
  EXPECT_EQ(strip_kind_from_raw(1), StripKind::bus);
  EXPECT_EQ(strip_kind_from_raw(2), StripKind::master);
  EXPECT_EQ(strip_kind_from_raw(3), std::nullopt);
  EXPECT_EQ(strip_kind_from_raw(-1), std::nullopt);
  EXPECT_EQ(transport_state_from_raw(2), TransportState::paused);
  EXPECT_EQ(transport_state_from_raw(3), std::nullopt);
}

TEST(EngineRecords, StripIdJson) {
  struct Case {
    const char* json;
    std::optional<StripID> strip;
  };
  // Extra keys are ignored. A kind that is out of range, negative or fractional is refused, as are
  // a missing id, an id below 0 or above 2^32-1, and a duplicated id.
  const Case cases[] = {
      {R"({"kind":1,"id":3})", StripID{StripKind::bus, 3}},
      {R"({"id":0,"kind":2,"other":true})", StripID::master()},
      {R"({"kind":7,"id":0})", std::nullopt},
      {R"({"kind":-1,"id":0})", std::nullopt},
      {R"({"kind":0.5,"id":0})", std::nullopt},
      {R"({"kind":0})", std::nullopt},
      {R"({"kind":0,"id":-2})", std::nullopt},
      {R"({"kind":0,"id":4294967296})", std::nullopt},
      {R"({"kind":0,"id":1,"id":2})", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = ffi::decode<read_strip_id>(answer_of(c.json));
    if (c.strip) {
      ASSERT_TRUE(r) << c.json << ": " << r.error().description();
      EXPECT_EQ(*r, *c.strip) << c.json;
    } else {
      ASSERT_FALSE(r) << c.json;
      EXPECT_EQ(r.error().kind(), TonvelError::Kind::Decoding) << c.json;
    }
  }
  EXPECT_EQ(strip_id_json(StripID{StripKind::bus, 3}), R"({"kind":1,"id":3})");
  // The largest 32-bit id survives being written to JSON and read back.
  auto round = ffi::decode<read_strip_id>(answer_of(strip_id_json(StripID{StripKind::track, 4294967295u})));
  ASSERT_TRUE(round);
  EXPECT_EQ(*round, (StripID{StripKind::track, 4294967295u}));
}

TEST(EngineRecords, EqualityAndHashingUseEveryField) {
  const StripID bus3{StripKind::bus, 3};
  EXPECT_NE(bus3, (StripID{StripKind::track, 3}));
  EXPECT_NE(bus3, (StripID{StripKind::bus, 4}));
  const std::unordered_set<StripID> strips{bus3, {StripKind::track, 3}, StripID::master(), bus3};
  EXPECT_EQ(strips.size(), 3u);

  // An rms_left of 0.0 and one of -0.0 compare equal and hash the same, so both zeros count as one
  // value.
  const MeterReading a{bus3, 0.5f, 0.25f, 0.0f, 0.1f};
  MeterReading b = a;
  b.rms_left = -0.0f;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<MeterReading>{}(a), std::hash<MeterReading>{}(b));
  b.peak_right = 0.3f;
  EXPECT_NE(a, b);
}

TEST(EngineRecords, MeterKindCodes) {
  EXPECT_EQ(meter_reading(TonvelMeter{2, 0, 0.5f, 0.4f, 0.3f, 0.2f}),
            (MeterReading{StripID::master(), 0.5f, 0.4f, 0.3f, 0.2f}));
  EXPECT_EQ(meter_reading(TonvelMeter{1, 7, 0, 0, 0, 0}).strip, (StripID{StripKind::bus, 7}));
  // Codes the library does not write read as tracks.
  EXPECT_EQ(meter_reading(TonvelMeter{9, 7, 0, 0, 0, 0}).strip, (StripID{StripKind::track, 7}));
  EXPECT_EQ(meter_reading(TonvelMeter{-1, 2, 0, 0, 0, 0}).strip, (StripID{StripKind::track, 2}));
}

TEST(EngineRecords, StatisticsCopyTheLibrarysRecord) {
  const EngineStatistics empty;
  EXPECT_EQ(empty.callbacks, 0u);
  EXPECT_EQ(empty.lufs_momentary, -INFINITY);
  EXPECT_EQ(empty.lufs_short_term, -INFINITY);
  EXPECT_EQ(empty.lufs_integrated, -INFINITY);
  EXPECT_EQ(empty.true_peak_db, -INFINITY);

  // The record is positional. The checks place callbacks first, max_micros sixth, overruns
  // seventh, active and peak voices ninth and tenth, short-term LUFS twelfth, true peak fourteenth
  // and clamped samples sixteenth.
  const TonvelEngineStats record{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -11, -12, -13, -14, 15, 16};
  const EngineStatistics s = EngineStatistics::of(record);
  EXPECT_EQ(s.callbacks, 1u);
  EXPECT_EQ(s.max_micros, 6.0);
  EXPECT_EQ(s.overruns, 7u);
  EXPECT_EQ(s.active_voices, 9u);
  EXPECT_EQ(s.peak_voices, 10u);
  EXPECT_EQ(s.lufs_short_term, -12.0);
  EXPECT_EQ(s.true_peak_db, -14.0);
  EXPECT_EQ(s.clamped_samples, 16u);
}

}  // namespace
}  // namespace tonvel_bridge

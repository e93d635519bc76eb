/*
 * Pins, at compile time, the byte layouts of the library's meter and statistics records, since the
 * bridge reads them directly. It maps raw kind and state numbers to enums, accepting 0 to 2 only.
 * It reads and writes `StripID` as JSON and builds meter readings from meter records. It copies
 * statistics records whole into `EngineStatistics` and hashes meter readings.
 */
#include "tonvel_bridge/engine_records.hpp"

#include <array>
#include <cstddef>
#include <bit>
#include <type_traits>

#include <fmt/core.h>

#include "tonvel_bridge/record_hash.hpp"

namespace tonvel_bridge {

// The library's records are read by layout; these are the layouts the
// library documents.
static_assert(sizeof(TonvelMeter) == 24);
// A moved or resized field breaks the build here instead of making the bridge read the wrong bytes
// at run time.
static_assert(offsetof(TonvelMeter, strip_kind) == 0 && offsetof(TonvelMeter, strip_id) == 4);
static_assert(offsetof(TonvelMeter, peak_left) == 8 && offsetof(TonvelMeter, peak_right) == 12);
static_assert(offsetof(TonvelMeter, rms_left) == 16 && offsetof(TonvelMeter, rms_right) == 20);
static_assert(sizeof(TonvelEngineStats) == 120);
static_assert(offsetof(TonvelEngineStats, callbacks) == 0 && offsetof(TonvelEngineStats, mean_micros) == 8);
static_assert(offsetof(TonvelEngineStats, p50_micros) == 16 && offsetof(TonvelEngineStats, p95_micros) == 24);
static_assert(offsetof(TonvelEngineStats, p99_micros) == 32 && offsetof(TonvelEngineStats, max_micros) == 40);
static_assert(offsetof(TonvelEngineStats, overruns) == 48 && offsetof(TonvelEngineStats, budget_micros) == 56);
static_assert(offsetof(TonvelEngineStats, active_voices) == 64 && offsetof(TonvelEngineStats, peak_voices) == 68);
static_assert(offsetof(TonvelEngineStats, lufs_momentary) == 72);
static_assert(offsetof(TonvelEngineStats, lufs_short_term) == 80);
static_assert(offsetof(TonvelEngineStats, lufs_integrated) == 88);
static_assert(offsetof(TonvelEngineStats, true_peak_db) == 96);
static_assert(offsetof(TonvelEngineStats, scrubbed_samples) == 104);
static_assert(offsetof(TonvelEngineStats, clamped_samples) == 112);
// EngineStatistics mirrors the record, so a reading is one copy.
static_assert(sizeof(EngineStatistics) == sizeof(TonvelEngineStats));
// `bit_cast` needs equal sizes and trivially copyable types. The two offset checks pin the end of
// the 32-bit voice fields and the final field.
static_assert(offsetof(EngineStatistics, active_voices) == offsetof(TonvelEngineStats, active_voices));
static_assert(offsetof(EngineStatistics, clamped_samples) == offsetof(TonvelEngineStats, clamped_samples));
static_assert(std::is_trivially_copyable_v<EngineStatistics>);

std::optional<StripKind> strip_kind_from_raw(std::int32_t raw) {
  // Only 0, 1 and 2 are accepted; anything else gives no kind.
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<StripKind>(raw);
}

// Transport states likewise accept only 0 to 2.
std::optional<TransportState> transport_state_from_raw(std::int32_t raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<TransportState>(raw);
}

namespace {

std::expected<StripKind, std::string> read_strip_kind(tonvel_base::JsonValue v) {
  auto raw = tonvel_base::read_i64(v);
  if (!raw) return std::unexpected(std::move(raw.error()));
  // The range test comes before the narrowing cast. Without it, 4294967296 would cast to 0 and
  // pass as a valid kind.
  const auto kind = *raw >= 0 && *raw <= 2 ? strip_kind_from_raw(static_cast<std::int32_t>(*raw)) : std::nullopt;
  if (!kind) return std::unexpected(tonvel_base::invalid_value(v, "a strip kind 0, 1 or 2"));
  return *kind;
}

}  // namespace

std::expected<StripID, std::string> read_strip_id(tonvel_base::JsonValue v) {
  using tonvel_base::read_u32;
  using tonvel_base::required_field;
  static constexpr std::array fields{
      required_field<&StripID::kind, read_strip_kind>("kind"),
      required_field<&StripID::id, read_u32>("id"),
  };
  // Both "kind" and "id" are required, and the id must fit 32 unsigned bits.
  return tonvel_base::read_record(v, "StripID", fields);
}

std::string strip_id_json(StripID strip) {
  // The doubled braces are literal braces, so kind 1 and id 7 give {"kind":1,"id":7}.
  return fmt::format("{{\"kind\":{},\"id\":{}}}", static_cast<std::int32_t>(strip.kind), strip.id);
}

MeterReading meter_reading(const TonvelMeter& meter) {
  // A kind the library does not name reads as a track's.
  const StripKind kind = strip_kind_from_raw(meter.strip_kind).value_or(StripKind::track);
  return MeterReading{StripID{kind, meter.strip_id}, meter.peak_left, meter.peak_right, meter.rms_left,
                      meter.rms_right};
}

EngineStatistics EngineStatistics::of(const TonvelEngineStats& stats) {
  // One copy of the whole record, made sound by the layout asserts above.
  return std::bit_cast<EngineStatistics>(stats);
}

}  // namespace tonvel_bridge

std::size_t std::hash<tonvel_bridge::MeterReading>::operator()(const tonvel_bridge::MeterReading& m) const noexcept {
  // Starts from the strip's hash and mixes in the four levels in a fixed order.
  std::size_t h = std::hash<tonvel_bridge::StripID>{}(m.strip);
  // + 0.0f: the two zeros are equal, so they hash alike.
  for (float level : {m.peak_left, m.peak_right, m.rms_left, m.rms_right}) {
    tonvel_bridge::hash_mix(h, std::hash<float>{}(level + 0.0f));
  }
  return h;
}

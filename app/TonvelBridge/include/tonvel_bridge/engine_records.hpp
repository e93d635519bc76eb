#pragma once
// The small records of the live engine: which mixer strip an operation
// addresses, the transport's state, one strip's meter reading and the
// engine's timing, voice, loudness and safety counters. The library's own
// flat records (TonvelMeter, TonvelEngineStats in tonvel.h) are read into
// these.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "tonvel_base/json_read.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {

enum class StripKind : std::int32_t { track = 0, bus = 1, master = 2 };

// Exactly 0, 1 and 2 name a kind.
std::optional<StripKind> strip_kind_from_raw(std::int32_t raw);

// One mixer strip: a track or a bus by its number in the compiled program,
// or the master (number 0).
struct StripID {
  StripKind kind = StripKind::track;
  std::uint32_t id = 0;

  static constexpr StripID master() { return StripID{StripKind::master, 0}; }

  bool operator==(const StripID&) const = default;
};

// {"kind": 0…2, "id": n}, both required.
[[nodiscard]] std::expected<StripID, std::string> read_strip_id(tonvel_base::JsonValue v);
// {"kind":k,"id":n}
std::string strip_id_json(StripID strip);

enum class TransportState : std::int32_t { stopped = 0, playing = 1, paused = 2 };

// Exactly 0, 1 and 2 name a state.
std::optional<TransportState> transport_state_from_raw(std::int32_t raw);

// One strip's linear levels: peaks since the previous reading, running RMS.
struct MeterReading {
  StripID strip;
  float peak_left = 0.0f;
  float peak_right = 0.0f;
  float rms_left = 0.0f;
  float rms_right = 0.0f;

  bool operator==(const MeterReading&) const = default;
};

// The library's meter record as a reading: kind code 2 is the master, 1 a
// bus, every other code a track.
MeterReading meter_reading(const TonvelMeter& meter);

// The engine's counters, field for field the library's TonvelEngineStats, so
// that a reading is a plain copy. Loudness and true peak are minus infinity
// while there is no measurement.
struct EngineStatistics {
  static constexpr double kNoMeasurement = -std::numeric_limits<double>::infinity();

  std::uint64_t callbacks = 0;
  double mean_micros = 0.0;
  double p50_micros = 0.0;
  double p95_micros = 0.0;
  double p99_micros = 0.0;
  double max_micros = 0.0;
  std::uint64_t overruns = 0;
  double budget_micros = 0.0;
  std::uint32_t active_voices = 0;
  std::uint32_t peak_voices = 0;
  double lufs_momentary = kNoMeasurement;
  double lufs_short_term = kNoMeasurement;
  double lufs_integrated = kNoMeasurement;
  double true_peak_db = kNoMeasurement;
  std::uint64_t scrubbed_samples = 0;
  std::uint64_t clamped_samples = 0;

  static EngineStatistics of(const TonvelEngineStats& stats);

  bool operator==(const EngineStatistics&) const = default;
};

}  // namespace tonvel_bridge

template <>
struct std::hash<tonvel_bridge::StripID> {
  std::size_t operator()(const tonvel_bridge::StripID& s) const noexcept {
    const auto kind = static_cast<std::uint32_t>(s.kind);
    return std::hash<std::uint64_t>{}((std::uint64_t{kind} << 32) | s.id);
  }
};

template <>
struct std::hash<tonvel_bridge::MeterReading> {
  std::size_t operator()(const tonvel_bridge::MeterReading& m) const noexcept;
};

#pragma once
// The library's measurements of sample buffers: pitch, levels and
// harmonics of a mono buffer, the stereo image of a pair, and loudness.
// Plain values, equal and hashed field by field; a number the library could
// not write (null) reads as NaN in a required field and as absent in an
// optional one.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"

namespace tonvel_bridge {

struct Harmonic {
  // 1 for the fundamental.
  std::int64_t n = 0;
  double hz = 0;
  double db = 0;

  bool operator==(const Harmonic&) const = default;
};

struct Measurement {
  std::optional<double> fundamental_hz;
  double confidence = 0;
  // dBFS.
  double peak_db = 0;
  double rms_db = 0;
  // The mean sample value.
  double dc = 0;
  std::optional<double> thd_percent;
  std::vector<Harmonic> harmonics;
  std::optional<double> inharmonicity;
  std::optional<double> noise_db;
  // Peak over RMS.
  double crest_db = 0;

  bool operator==(const Measurement&) const = default;
};

struct StereoMeasurement {
  double correlation = 0;
  double balance = 0;
  double width = 0;
  double mid_rms_db = 0;
  double side_rms_db = 0;

  bool operator==(const StereoMeasurement&) const = default;
};

struct LoudnessMeasurement {
  // LUFS.
  double integrated = 0;
  double short_term_max = 0;
  double momentary_max = 0;
  // LU.
  double range = 0;
  // dBTP and dBFS.
  double true_peak_db = 0;
  double sample_peak_db = 0;

  bool operator==(const LoudnessMeasurement&) const = default;
};

[[nodiscard]] std::expected<Measurement, std::string> read_measurement(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<StereoMeasurement, std::string> read_stereo_measurement(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<LoudnessMeasurement, std::string> read_loudness_measurement(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const Harmonic& r);
void write_json(JsonWriter& w, const Measurement& r);
void write_json(JsonWriter& w, const StereoMeasurement& r);
void write_json(JsonWriter& w, const LoudnessMeasurement& r);

std::size_t hash_value(const Harmonic& r);
std::size_t hash_value(const Measurement& r);
std::size_t hash_value(const StereoMeasurement& r);
std::size_t hash_value(const LoudnessMeasurement& r);

}  // namespace tonvel_bridge

#pragma once
// The laboratories' three services: the impulse and frequency response of
// one effect, the amplitude envelope of a mono buffer, and writing a buffer
// to an audio file. Each makes one library call and keeps no state, so any
// thread may call them at any time; each blocks until the library answers.
// An answer {"ok": false, "error": …} becomes a Library error with the
// library's text; an answer that is not the record, a Decoding error.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/record_json.hpp"
#include "tonvel_bridge/tonvel_error.hpp"

namespace tonvel_bridge {

// One parameter value of an effect request: a number, or the name of one
// of the parameter's choices. Equal when the same case with equal payloads
// (a NaN number equals nothing).
struct LabParam {
  std::variant<double, std::string> value;

  static LabParam number(double v) { return LabParam{v}; }
  static LabParam choice(std::string name) { return LabParam{std::move(name)}; }

  bool operator==(const LabParam&) const = default;
};

struct EffectResponse {
  // Hz, the requested rate taken to the nearest whole number.
  std::int64_t sample_rate = 0;
  std::int64_t fft_size = 0;
  // The test level the library used.
  double amplitude = 0;
  // Samples.
  std::int64_t latency = 0;
  // sample_rate / fft_size.
  double bin_hz = 0;
  // Divided by the test level; at most 8192 samples.
  std::vector<float> impulse;
  // fft_size / 2 + 1 values each: dB, unwrapped radians without the
  // latency's linear phase, milliseconds.
  std::vector<float> magnitude_db;
  std::vector<float> phase;
  std::vector<float> group_delay_ms;

  bool operator==(const EffectResponse&) const = default;
};

struct EnvelopeMeasurement {
  // Frames per envelope point the library used, and that in seconds.
  std::int64_t hop = 0;
  double hop_sec = 0;
  // The largest absolute sample of each block of `hop` frames.
  std::vector<float> envelope;
  // All six absent for a silent buffer.
  std::optional<double> peak;
  std::optional<double> peak_time_sec;
  std::optional<double> attack_10_90_sec;
  std::optional<double> sustain_level;
  std::optional<double> decay_sec;
  // Absent when the note has no measurable release.
  std::optional<double> release_t60_sec;

  bool operator==(const EnvelopeMeasurement&) const = default;
};

struct AudioWriteReport {
  std::int64_t frames = 0;
  std::int64_t bytes = 0;
  // Samples outside the integer format's range.
  std::int64_t clipped_samples = 0;

  bool operator==(const AudioWriteReport&) const = default;
};

class TonvelLab {
 public:
  TonvelLab() = delete;

  // The response of effect `kind` at `parameters` (applied by the library
  // in name order). A parameter that is not a finite number is refused
  // before the call: "parameter '{}' is not finite".
  [[nodiscard]] static std::expected<EffectResponse, TonvelError> effect_response(
      const std::string& kind, const std::map<std::string, LabParam>& parameters, double sample_rate,
      std::int64_t fft_size, double amplitude);

  // `gate_off_sec`: when the note was released, from the buffer's start.
  // `hop` is clamped to 0…4294967295 (the library takes 0 as 1).
  [[nodiscard]] static std::expected<EnvelopeMeasurement, TonvelError> envelope(
      std::span<const float> samples, double sample_rate, double gate_off_sec, std::int64_t hop);

  // Mono without `right`; otherwise both channels are cut to the shorter.
  [[nodiscard]] static std::expected<AudioWriteReport, TonvelError> write_audio(
      const std::string& path, std::span<const float> left, std::optional<std::span<const float>> right,
      double sample_rate, std::int64_t bits, bool floating_point, bool dither, bool overwrite);
};

[[nodiscard]] std::expected<EffectResponse, std::string> read_effect_response(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<EnvelopeMeasurement, std::string> read_envelope_measurement(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<AudioWriteReport, std::string> read_audio_write_report(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const EffectResponse& r);
void write_json(JsonWriter& w, const EnvelopeMeasurement& r);
void write_json(JsonWriter& w, const AudioWriteReport& r);

}  // namespace tonvel_bridge

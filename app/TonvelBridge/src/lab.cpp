/*
 * Runs the library's offline measurements: an effect's frequency response, an envelope analysis,
 * and writing samples to an audio file. Each call checks and builds its arguments, clamping sizes,
 * hops and bit depths with `clamp_u32`. It then takes the library's JSON answer as text and hands
 * it to `lab_answer::decode` with a reader built from a field table here. `failure_of` reads the
 * "ok"/"error" part that any lab answer may carry.
 */
#include "tonvel_bridge/lab.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "interface_numbers.hpp"
#include "lab_answer.hpp"
#include "record_fields.hpp"
#include "tonvel_bridge/answer.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {

namespace {

using namespace json;

// Scalars are read with `read_number`, so a null is accepted as NaN; the four curves are float
// lists that may likewise hold nulls.
constexpr std::array kResponseFields{
    field::required<&EffectResponse::sample_rate, read_i64>("sample_rate"),
    field::required<&EffectResponse::fft_size, read_i64>("fft_size"),
    field::required<&EffectResponse::amplitude, read_number>("amplitude"),
    field::required<&EffectResponse::latency, read_i64>("latency"),
    field::required<&EffectResponse::bin_hz, read_number>("bin_hz"),
    field::required<&EffectResponse::impulse, read_list<read_float>>("impulse"),
    field::required<&EffectResponse::magnitude_db, read_list<read_float>>("magnitude_db"),
    field::required<&EffectResponse::phase, read_list<read_float>>("phase"),
    field::required<&EffectResponse::group_delay_ms, read_list<read_float>>("group_delay_ms"),
};
constexpr auto kResponseRows = field::rows(kResponseFields);

// The hop and envelope are required. The derived measures are optional and may be absent from an
// answer.
constexpr std::array kEnvelopeFields{
    field::required<&EnvelopeMeasurement::hop, read_i64>("hop"),
    field::required<&EnvelopeMeasurement::hop_sec, read_number>("hop_sec"),
    field::required<&EnvelopeMeasurement::envelope, read_list<read_float>>("envelope"),
    field::optional<&EnvelopeMeasurement::peak, read_number>("peak"),
    field::optional<&EnvelopeMeasurement::peak_time_sec, read_number>("peak_time_sec"),
    field::optional<&EnvelopeMeasurement::attack_10_90_sec, read_number>("attack_10_90_sec"),
    field::optional<&EnvelopeMeasurement::sustain_level, read_number>("sustain_level"),
    field::optional<&EnvelopeMeasurement::decay_sec, read_number>("decay_sec"),
    field::optional<&EnvelopeMeasurement::release_t60_sec, read_number>("release_t60_sec"),
};
constexpr auto kEnvelopeRows = field::rows(kEnvelopeFields);

// All three write counts are required 64-bit integers.
constexpr std::array kWriteFields{
    field::required<&AudioWriteReport::frames, read_i64>("frames"),
    field::required<&AudioWriteReport::bytes, read_i64>("bytes"),
    field::required<&AudioWriteReport::clipped_samples, read_i64>("clipped_samples"),
};
constexpr auto kWriteRows = field::rows(kWriteFields);

// The "ok"/"error" part every lab answer may carry.
struct Failure {
  // `ok` starts as true, but it is a required field, so a read that succeeds always sets it.
  bool ok = true;
  std::optional<std::string> error;
};

// The parameter object of an effect request, or the refusal of a number
// that is not finite (which JSON cannot carry; measuring at the default
// setting instead would show a response the user did not ask for).
std::expected<std::string, TonvelError> parameters_json(const std::map<std::string, LabParam>& parameters) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  // A `std::map` is iterated in key order, so "cutoff" is written before "mode" whatever order the
  // caller inserted them.
  for (const auto& [name, param] : parameters) {
    w.key(name);
    if (const double* number = std::get_if<double>(&param.value)) {
      // One non-finite number refuses the whole request before the library is called.
      if (!std::isfinite(*number)) {
        return std::unexpected(TonvelError::library(fmt::format("parameter '{}' is not finite", name)));
      }
      w.number(*number);
    } else {
      // A parameter that is not a number is written as a JSON string.
      w.string(std::get<std::string>(param.value));
    }
  }
  w.end_object();
  return out;
}

}  // namespace

namespace lab_answer {

std::optional<TonvelError> failure_of(JsonValue root) {
  static constexpr std::array fields{
      required_field<&Failure::ok, read_bool>("ok"),
      optional_field<&Failure::error, read_string>("error"),
  };
  auto failure = read_record(root, "Failure", fields);
  // An answer that does not read as a Failure, for example one without "ok", counts as no failure.
  // Only an explicit false is reported.
  if (!failure || failure->ok) return std::nullopt;
  return TonvelError::library(failure->error.value_or("The measurement failed."));
}

}  // namespace lab_answer

std::expected<EffectResponse, std::string> read_effect_response(JsonValue v) {
  return read_record(v, "EffectResponse", kResponseRows);
}
std::expected<EnvelopeMeasurement, std::string> read_envelope_measurement(JsonValue v) {
  return read_record(v, "EnvelopeMeasurement", kEnvelopeRows);
}
std::expected<AudioWriteReport, std::string> read_audio_write_report(JsonValue v) {
  return read_record(v, "AudioWriteReport", kWriteRows);
}

void write_json(JsonWriter& w, const EffectResponse& r) { field::write(w, r, kResponseFields); }
void write_json(JsonWriter& w, const EnvelopeMeasurement& r) { field::write(w, r, kEnvelopeFields); }
void write_json(JsonWriter& w, const AudioWriteReport& r) { field::write(w, r, kWriteFields); }

std::expected<EffectResponse, TonvelError> TonvelLab::effect_response(
    const std::string& kind, const std::map<std::string, LabParam>& parameters, double sample_rate,
    std::int64_t fft_size, double amplitude) {
  std::expected<std::string, TonvelError> params = parameters_json(parameters);
  // A refused parameter is returned before the library is called.
  if (!params) return std::unexpected(std::move(params.error()));
  const std::string answer = answer_text(Answer(tonvel_effect_response(
      kind.c_str(), params->c_str(), clamp_u32(fft_size), sample_rate, static_cast<float>(amplitude))));
  return lab_answer::decode<read_effect_response>(answer);
}

std::expected<EnvelopeMeasurement, TonvelError> TonvelLab::envelope(std::span<const float> samples,
                                                                     double sample_rate, double gate_off_sec,
                                                                     std::int64_t hop) {
  // Empty input is refused without calling the library.
  if (samples.empty()) return std::unexpected(TonvelError::library("Nothing to measure."));
  const std::string answer = answer_text(
      Answer(tonvel_envelope(samples.data(), samples.size(), clamp_u32(hop), sample_rate, gate_off_sec)));
  return lab_answer::decode<read_envelope_measurement>(answer);
}

std::expected<AudioWriteReport, TonvelError> TonvelLab::write_audio(const std::string& path,
                                                                     std::span<const float> left,
                                                                     std::optional<std::span<const float>> right,
                                                                     double sample_rate, std::int64_t bits,
                                                                     bool floating_point, bool dither,
                                                                     bool overwrite) {
  // With a right channel the shorter side sets the frame count, so 1000 left and 800 right samples
  // write 800 frames. A mono write passes a null right pointer.
  const std::size_t frames = right ? std::min(left.size(), right->size()) : left.size();
  // Zero frames, including one empty side, is refused before the library is called.
  if (frames == 0) return std::unexpected(TonvelError::library("Nothing to write."));
  const std::string answer = answer_text(Answer(tonvel_write_audio(path.c_str(), left.data(),
                                                                   right ? right->data() : nullptr, frames,
                                                                   clamp_u32(bits), floating_point, dither,
                                                                   overwrite, sample_rate)));
  return lab_answer::decode<read_audio_write_report>(answer);
}

}  // namespace tonvel_bridge

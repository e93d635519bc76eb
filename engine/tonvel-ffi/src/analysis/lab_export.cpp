// The effect lab's response export: the response record as its JSON answer.

#include <cmath>

#include <nlohmann/json.hpp>

#include "tonvel_base/json_writer.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_ffi/analysis/lab.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_ffi/util/guard.hpp"

namespace {

using tonvel_base::JsonWriter;

// 32-bit values widened; null where not finite.
void float_array(JsonWriter& w, const std::vector<float>& values) {
  // Each value is checked with std::isfinite, so NaN and both infinities are written as null, and
  // the array always has one entry per input value.
  w.begin_array();
  for (float v : values) {
    if (std::isfinite(v)) {
      w.number(v);
    } else {
      w.null();
    }
  }
  w.end_array();
}

// Writes the keys in alphabetical order. "ok" is always true here because a failed measurement
// never reaches this function.
std::string response_json(const tonvel_ffi::analysis::EffectResponse& r) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  w.begin_object();
  w.key("amplitude");
  if (std::isfinite(r.amplitude)) {
    w.number(r.amplitude);
  } else {
    w.null();
  }
  w.key("bin_hz");
  // Gives the width of one frequency bin, for example 48000 / 4096 ≈ 11.72 Hz.
  w.number(static_cast<double>(r.sample_rate) / static_cast<double>(r.fft_size));
  w.key("fft_size");
  w.unsigned_integer(r.fft_size);
  w.key("group_delay_ms");
  float_array(w, r.group_delay_ms);
  w.key("impulse");
  float_array(w, r.impulse);
  w.key("latency");
  w.unsigned_integer(r.latency);
  w.key("magnitude_db");
  float_array(w, r.magnitude_db);
  w.key("ok");
  w.boolean(true);
  w.key("phase");
  float_array(w, r.phase);
  w.key("sample_rate");
  w.unsigned_integer(r.sample_rate);
  w.end_object();
  return out;
}

}  // namespace

extern "C" {

// effect_kind is required. parameters_json may be absent or unparsable, and then the measurement
// receives JSON null instead of an error.
char* tonvel_effect_response(const char* effect_kind, const char* parameters_json, uint32_t fft_size,
                             double sample_rate, float amplitude) noexcept {
  std::optional<std::string_view> kind = tonvel_ffi::util::text_in(effect_kind);
  if (!kind) return tonvel_ffi::util::give(tonvel_ffi::util::error_json("null pointer"));
  return tonvel_ffi::util::guard_json([&] {
    nlohmann::json parameters;
    if (std::optional<std::string_view> text = tonvel_ffi::util::text_in(parameters_json)) {
      // The third argument turns off exceptions, so bad JSON comes back as a discarded value
      // instead of throwing.
      parameters = nlohmann::json::parse(*text, nullptr, false);
      if (parameters.is_discarded()) parameters = nullptr;
    }
    // Negative and non-finite rates become 0, which the measurement refuses.
    const std::uint32_t rate =
        std::isfinite(sample_rate) ? tonvel_base::saturating_cast<std::uint32_t>(std::round(sample_rate)) : 0;
    std::expected<tonvel_ffi::analysis::EffectResponse, std::string> response =
        tonvel_ffi::analysis::effect_response(*kind, parameters, rate, fft_size, amplitude);
    // The measurement's own message is passed on as the error answer.
    if (!response) return tonvel_ffi::util::error_json(response.error());
    return response_json(*response);
  });
}

}  // extern "C"

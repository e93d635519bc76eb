#pragma once
// The effect lab's measurement: an impulse sent through one effect of the
// registry, answered as its impulse response, magnitude and phase response
// and group delay.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tonvel_ffi::analysis {

struct EffectResponse {
  std::uint32_t sample_rate = 0;
  // FFT length N: a power of two from 256 to 65536.
  std::uint64_t fft_size = 0;
  // Impulse height used, in (0, 1].
  float amplitude = 0.1f;
  // Frames the effect reports after preparation.
  std::uint32_t latency = 0;
  // The first min(N, 8192) samples of the left output over the amplitude.
  std::vector<float> impulse;
  // N/2 + 1 values each.
  std::vector<float> magnitude_db;
  // Unwrapped, in radians, with the reported latency's delay taken out.
  std::vector<float> phase;
  // Milliseconds; 0 where the magnitude is -100 dB or lower.
  std::vector<float> group_delay_ms;
};

// `parameters`: an object of parameter name to number (or choice name);
// anything else sets nothing. The first bad parameter ends the call.
[[nodiscard]] std::expected<EffectResponse, std::string> effect_response(std::string_view kind,
                                                                         const nlohmann::json& parameters,
                                                                         std::uint32_t sample_rate,
                                                                         std::uint32_t fft_size, float amplitude);

}  // namespace tonvel_ffi::analysis

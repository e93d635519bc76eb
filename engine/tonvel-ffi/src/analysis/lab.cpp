/*
 * Measures one registry effect the way the effect lab shows it. The effect is found by kind, given
 * the caller's parameters, prepared at the sample rate, reset and run on silence to settle. It is
 * then fed a single impulse in 64-frame blocks until N left-channel samples are collected. One
 * forward FFT of those samples gives the magnitude in dB and the phase, unwrapped bin to bin with
 * the reported latency's linear phase added back. The group delay comes from the slope of that
 * phase.
 */
#include "tonvel_ffi/analysis/lab.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvel_dsp/analysis/fft/fft.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_ffi::analysis {
namespace {

using tonvel_ir::registry::EffectDesc;
using tonvel_ir::registry::ParamUnit;

inline constexpr std::uint32_t kMinFft = 256;
inline constexpr std::uint32_t kMaxFft = 65536;
inline constexpr std::uint32_t kMinRate = 8000;
inline constexpr std::uint32_t kMaxRate = 384000;
inline constexpr float kDefaultAmplitude = 0.1f;
// Every process call is this many frames, and prepare is told the same block size.
inline constexpr std::uint32_t kBlock = 64;
// Settling runs a quarter of a second of silence (rate/256 blocks of 64), at
// least 8 blocks, so smoothed parameters reach their values first.
inline constexpr std::uint32_t kSettleDivisor = 256;
// At 48000 Hz, settling runs 48000/256 = 187 blocks (11968 frames); at 8000 Hz it runs 31 blocks.
inline constexpr std::uint32_t kMinSettleBlocks = 8;
inline constexpr std::size_t kMaxImpulse = 8192;
inline constexpr float kSilentMagnitude = 1e-10f;
// Below this the phase is noise and its slope means nothing.
inline constexpr float kGroupDelayFloorDb = -100.0f;

// A non-object sets nothing and succeeds. Each key must name a parameter of desc, and the first
// failure returns its message while earlier keys stay set. Choices are matched by exact text and
// set by their index; numbers are clamped to the parameter's [min, max].
[[nodiscard]] std::expected<void, std::string> apply_parameters(tonvel_dsp::effect::Effect& fx, const EffectDesc& desc,
                                                                const nlohmann::json& parameters) {
  if (!parameters.is_object()) return {};
  // nlohmann's object keeps its keys in ascending byte order.
  for (const auto& [key, value] : parameters.items()) {
    const auto found = std::find_if(desc.params.begin(), desc.params.end(),
                                    [&](const auto& p) { return p.name == key; });
    if (found == desc.params.end()) {
      return std::unexpected(fmt::format("effect '{}' has no parameter '{}'", desc.kind, key));
    }
    // The parameter's index in desc.params is the index set_param and set_choice take.
    const auto position = static_cast<std::uint32_t>(found - desc.params.begin());
    if (found->unit == ParamUnit::Choice) {
      if (!value.is_string()) return std::unexpected(fmt::format("parameter '{}' expects one of its choices", key));
      const std::string& text = value.get_ref<const std::string&>();
      const auto choice = std::find(found->choices.begin(), found->choices.end(), text);
      if (choice == found->choices.end()) {
        return std::unexpected(fmt::format("'{}' is not a choice of '{}'", text, key));
      }
      fx.set_choice(position, static_cast<std::uint32_t>(choice - found->choices.begin()));
    } else {
      if (!value.is_number()) return std::unexpected(fmt::format("parameter '{}' expects a number", key));
      const double number = value.get<double>();
      if (!std::isfinite(number)) return std::unexpected(fmt::format("parameter '{}' is not finite", key));
      // A value of 5 for a parameter ranged [0, 1] sets 1.
      fx.set_param(position, static_cast<float>(std::fmin(std::fmax(number, found->min), found->max)));
    }
  }
  return {};
}

}  // namespace

std::expected<EffectResponse, std::string> effect_response(std::string_view kind, const nlohmann::json& parameters,
                                                           std::uint32_t sample_rate, std::uint32_t fft_size,
                                                           float amplitude) {
  if (fft_size < kMinFft || fft_size > kMaxFft || !std::has_single_bit(fft_size)) {
    return std::unexpected("the FFT size must be a power of two between 256 and 65536");
  }
  if (sample_rate < kMinRate || sample_rate > kMaxRate) return std::unexpected("unsupported sample rate");
  // A non-finite or non-positive amplitude falls back to 0.1, and one above 1 is held to 1; for
  // example, 2.5 gives 1.
  const float height = std::isfinite(amplitude) && amplitude > 0.0f ? std::min(amplitude, 1.0f) : kDefaultAmplitude;

  const std::vector<EffectDesc> registry = tonvel_dsp::effects::descriptors();
  const auto desc = std::find_if(registry.begin(), registry.end(), [&](const auto& d) { return d.kind == kind; });
  // create is only reached for a kind found in descriptors, so a non-null fx means desc can be
  // dereferenced below.
  tonvel_dsp::effect::EffectPtr fx = desc == registry.end() ? nullptr : tonvel_dsp::effects::create(kind);
  if (!fx) return std::unexpected(fmt::format("unknown effect '{}'", kind));

  if (auto applied = apply_parameters(*fx, *desc, parameters); !applied) return std::unexpected(applied.error());
  fx->prepare(static_cast<float>(sample_rate), kBlock);
  // Applied again once the rate is known; the same parameters were accepted
  // above, so this cannot fail.
  (void)apply_parameters(*fx, *desc, parameters);
  fx->reset();

  std::vector<float> left(kBlock);
  std::vector<float> right(kBlock);
  const std::uint32_t settle = std::max(sample_rate / kSettleDivisor, kMinSettleBlocks);
  for (std::uint32_t b = 0; b < settle; ++b) {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    fx->process(left, right);
  }

  EffectResponse r;
  r.sample_rate = sample_rate;
  r.fft_size = fft_size;
  r.amplitude = height;
  // The latency is read after prepare, since it may depend on the rate.
  r.latency = fx->latency();

  const std::size_t n = fft_size;
  std::vector<float> response;
  response.reserve(n);
  // The impulse is placed only in the first block, on both channels, so the loop runs ceil(N/64)
  // blocks; N = 256 takes 4. Output is divided by the height to normalise it, and non-finite
  // samples are stored as 0.
  for (bool first = true; response.size() < n; first = false) {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    if (first) left[0] = right[0] = height;
    fx->process(left, right);
    for (std::size_t i = 0; i < kBlock && response.size() < n; ++i) {
      const float v = left[i] / height;
      response.push_back(std::isfinite(v) ? v : 0.0f);
    }
  }
  // At most 8192 samples are kept for display, while the FFT below still uses all N.
  r.impulse.assign(response.begin(), response.begin() + static_cast<std::ptrdiff_t>(std::min(n, kMaxImpulse)));

  std::vector<float> im(n, 0.0f);
  tonvel_dsp::analysis::fft::Fft(n).forward(response, im);
  // After forward, response holds the real parts and im the imaginary parts of each bin.
  const std::size_t bins = n / 2 + 1;
  using tonvel_base::kTwoPi;
  double previous = 0.0;
  // The multiples of 2π added so far, carried into every later bin so the unwrapped phase stays
  // continuous.
  double offset = 0.0;
  for (std::size_t k = 0; k < bins; ++k) {
    const float magnitude = std::sqrt(response[k] * response[k] + im[k] * im[k]);
    r.magnitude_db.push_back(magnitude <= kSilentMagnitude ? -200.0f : 20.0f * std::log10(magnitude));
    double value = std::atan2(static_cast<double>(im[k]), static_cast<double>(response[k])) +
                   kTwoPi * static_cast<double>(k) * r.latency / static_cast<double>(n) + offset;
    // Bin 0 is taken as is; each later bin is shifted by 2π until it lies within π of the previous
    // bin.
    if (k > 0) {
      while (value - previous > std::numbers::pi) {
        value -= kTwoPi;
        offset -= kTwoPi;
      }
      while (value - previous < -std::numbers::pi) {
        value += kTwoPi;
        offset += kTwoPi;
      }
    }
    previous = value;
    r.phase.push_back(static_cast<float>(value));
  }
  const std::size_t last = bins - 1;
  // For a pure 10-sample delay with latency 0, the phase falls 2π·10/N per bin, so slope = -10 and
  // delay = 10 samples. At 48000 Hz that is 0.208 ms. The latency is added back because the phase
  // had it removed.
  for (std::size_t k = 0; k < bins; ++k) {
    if (!(r.magnitude_db[k] > kGroupDelayFloorDb)) {
      r.group_delay_ms.push_back(0.0f);
      continue;
    }
    const std::size_t hi = std::min(k + 1, last);
    const std::size_t lo = k == 0 ? 0 : k - 1;
    // Interior bins use a central difference over two bins; bin 0 and the last bin use a one-sided
    // difference over one bin.
    const double span = static_cast<double>(std::max<std::size_t>(hi - lo, 1));
    const double slope = (static_cast<double>(r.phase[hi]) - r.phase[lo]) / (kTwoPi / static_cast<double>(n) * span);
    const double delay = static_cast<double>(r.latency) - slope;
    r.group_delay_ms.push_back(static_cast<float>(delay / sample_rate * 1000.0));
  }
  return r;
}

}  // namespace tonvel_ffi::analysis

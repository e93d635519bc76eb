// Measurements of caller buffers for the analysis views: pitch and
// harmonics, stereo image, loudness, spectrum and envelope. Each answers an
// ordered JSON object; none keeps anything but the per-thread spectrum
// analysers.

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>

#include "analysis/decibels.hpp"
#include "tonvel_base/json_writer.hpp"
#include "tonvel_dsp/analysis/fft/spectrum.hpp"
#include "tonvel_dsp/analysis/measure/envelope_measure.hpp"
#include "tonvel_dsp/analysis/measure/harmonics.hpp"
#include "tonvel_dsp/analysis/measure/peak_envelope.hpp"
#include "tonvel_dsp/analysis/measure/pitch.hpp"
#include "tonvel_dsp/analysis/measure/stereo_measure.hpp"
#include "tonvel_dsp/analysis/meters/levels.hpp"
#include "tonvel_ffi/analysis/loudness.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_ffi/util/guard.hpp"

namespace {

namespace measure = tonvel_dsp::analysis::measure;
namespace meters = tonvel_dsp::analysis::meters;
using tonvel_ffi::analysis::bounded_db;
using tonvel_ffi::analysis::level_db;
using tonvel_ffi::util::error_json;
using tonvel_ffi::util::give;
using tonvel_ffi::util::guard_json;
using tonvel_base::JsonWriter;

inline constexpr char kNothing[] = "nothing to measure";
// Longer buffers are measured over their first frames only. Mono measurement reads at most
// kMaxMeasureFrames, while stereo and envelope read at most kMaxStereoFrames.
inline constexpr std::size_t kMaxMeasureFrames = 16777216;
inline constexpr std::size_t kMaxStereoFrames = 67108864;
// Rates below this are refused by the mono and envelope exports.
inline constexpr double kMinMeasureRate = 1000.0;
inline constexpr float kLowestPitchHz = 20.0f;
// Pitch is searched between these bounds, and the upper bound is lowered to a quarter of the rate.
inline constexpr float kHighestPitchHz = 5000.0f;
// The harmonic analysis needs at least this many frames (its smallest FFT).
inline constexpr std::size_t kMinHarmonicFrames = 1024;
// The harmonic FFT is the largest power of two that fits the buffer, capped at this size.
inline constexpr std::size_t kMaxHarmonicFft = 32768;
inline constexpr std::uint32_t kHarmonics = 32;
// The width reported when there is side signal but no mid signal, and the cap for every width.
inline constexpr float kMaxWidth = 99.0f;
inline constexpr std::uint32_t kMaxHop = 65536;
inline constexpr std::uint32_t kMinSpectrum = 256;
inline constexpr std::uint32_t kMaxSpectrum = 32768;
// Each thread keeps at most this many spectrum analysers.
inline constexpr std::size_t kCachedSpectra = 16;

// A number, or null where it is not finite.
void number_or_null(JsonWriter& w, double v) {
  if (std::isfinite(v)) {
    w.number(v);
  } else {
    w.null();
  }
}

// Runs the writer callback on a fresh compact writer and returns the text it produced.
std::string json_of(const auto& write) {
  std::string out;
  JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  write(w);
  return out;
}

std::string measurement(std::span<const float> x, double rate) {
  const float peak = meters::sample_peak(x);
  const float rms = meters::rms(x);
  const float dc = meters::dc_offset(x);
  const float frate = static_cast<float>(rate);
  const std::optional<measure::PitchEstimate> pitch =
      measure::estimate_pitch(x, frate, kLowestPitchHz, std::min(frate * 0.25f, kHighestPitchHz));
  std::optional<measure::HarmonicAnalysis> harmonics;
  if (pitch && x.size() >= kMinHarmonicFrames) {
    // 3000 frames give bit_floor 2048. 100000 frames give 65536, which is capped to 32768.
    const std::size_t fft = std::min(std::bit_floor(x.size()), kMaxHarmonicFft);
    harmonics = measure::analyze_harmonics(x, kHarmonics, fft, frate, pitch->frequency);
  }
  return json_of([&](JsonWriter& w) {
    w.begin_object();
    w.key("confidence");
    // Confidence is 0 when no pitch was found.
    number_or_null(w, pitch ? static_cast<double>(pitch->confidence) : 0.0);
    w.key("crest_db");
    // Crest factor is peak minus RMS in dB. A silent buffer reports 0 instead of subtracting two
    // negative infinities.
    w.number(bounded_db(rms > 0.0f ? level_db(peak) - level_db(rms) : 0.0));
    w.key("dc");
    number_or_null(w, dc);
    w.key("fundamental_hz");
    if (!pitch) {
      w.null();
    } else {
      // The harmonic analysis's fundamental is preferred over the raw pitch estimate when the
      // analysis exists.
      number_or_null(w, harmonics ? harmonics->fundamental : pitch->frequency);
    }
    w.key("harmonics");
    w.begin_array();
    if (harmonics) {
      for (const measure::Harmonic& h : harmonics->harmonics) {
        w.begin_object();
        w.key("db");
        w.number(bounded_db(h.level_db));
        w.key("hz");
        number_or_null(w, h.measured);
        w.key("n");
        w.unsigned_integer(h.number);
        w.end_object();
      }
    }
    w.end_array();
    w.key("inharmonicity");
    // The harmonic fields are null when the analysis was skipped, which happens with no pitch or
    // fewer than 1024 frames.
    if (harmonics) number_or_null(w, harmonics->inharmonicity); else w.null();
    w.key("noise_db");
    if (harmonics) w.number(bounded_db(harmonics->noise_db)); else w.null();
    w.key("peak_db");
    w.number(bounded_db(level_db(peak)));
    w.key("rms_db");
    w.number(bounded_db(level_db(rms)));
    w.key("thd_percent");
    if (harmonics) number_or_null(w, harmonics->thd_percent); else w.null();
    w.end_object();
  });
}

std::string stereo_measurement(std::span<const float> left, std::span<const float> right) {
  const measure::StereoMeasure m = measure::stereo_measure(left, right);
  float width = 0.0f;
  // Width is the side RMS over the mid RMS, for example 0.25 / 0.5 = 0.5. Side with no mid gives
  // 99, and silence gives 0.
  if (m.mid_rms > 0.0f) {
    width = std::min(m.side_rms / m.mid_rms, kMaxWidth);
  } else if (m.side_rms > 0.0f) {
    width = kMaxWidth;
  }
  return json_of([&](JsonWriter& w) {
    w.begin_object();
    w.key("balance");
    // Non-finite balance and correlation become 0, not null.
    w.number(std::isfinite(m.balance) ? m.balance : 0.0);
    w.key("correlation");
    w.number(std::isfinite(m.correlation) ? m.correlation : 0.0);
    w.key("mid_rms_db");
    w.number(bounded_db(level_db(m.mid_rms)));
    w.key("side_rms_db");
    w.number(bounded_db(level_db(m.side_rms)));
    w.key("width");
    w.number(width);
    w.end_object();
  });
}

std::string envelope(std::span<const float> x, std::uint32_t hop, double rate, double gate_off) {
  const std::vector<float> peaks = measure::peak_envelope(x, hop);
  const std::optional<measure::EnvelopeMeasure> m = measure::measure_envelope(
      x, hop, static_cast<float>(rate), static_cast<float>(std::fmax(gate_off, 0.0)));
  // Writes the chosen field of the envelope measure, or null when no measure was produced.
  const auto measured = [&](JsonWriter& w, auto field) {
    if (m) number_or_null(w, field(*m)); else w.null();
  };
  return json_of([&](JsonWriter& w) {
    w.begin_object();
    w.key("attack_10_90_sec");
    measured(w, [](const auto& e) { return double{e.attack_time}; });
    w.key("decay_sec");
    measured(w, [](const auto& e) { return double{e.decay_time}; });
    w.key("envelope");
    w.begin_array();
    // Non-finite envelope peaks are written as 0, so the array stays all numbers.
    for (float v : peaks) w.number(std::isfinite(v) ? v : 0.0);
    w.end_array();
    w.key("hop");
    w.unsigned_integer(hop);
    w.key("hop_sec");
    // The hop length in seconds, for example 480 / 48000 = 0.01.
    w.number(hop / rate);
    w.key("ok");
    w.boolean(true);
    w.key("peak");
    measured(w, [](const auto& e) { return double{e.peak}; });
    w.key("peak_time_sec");
    measured(w, [](const auto& e) { return double{e.peak_time}; });
    w.key("release_t60_sec");
    measured(w, [](const auto& e) {
      // A missing T60 becomes NaN, which number_or_null writes as null.
      return e.release_t60 ? double{*e.release_t60} : std::numeric_limits<double>::quiet_NaN();
    });
    w.key("sustain_level");
    measured(w, [](const auto& e) { return double{e.sustain_level}; });
    w.end_object();
  });
}

// This thread's spectrum analysers, oldest first; a hit keeps its place.
tonvel_dsp::analysis::fft::Spectrum& spectrum_for(std::uint32_t size, std::uint8_t window) {
  // The cache is thread_local, so each thread searches and fills only its own deque.
  thread_local std::deque<std::unique_ptr<tonvel_dsp::analysis::fft::Spectrum>> spectra;
  for (auto& s : spectra) {
    if (s->size() == size && s->kind() == window) return *s;
  }
  // When the cache is full, the analyser created earliest is dropped. Hits never move, so eviction
  // follows creation order.
  if (spectra.size() >= kCachedSpectra) spectra.pop_front();
  spectra.push_back(std::make_unique<tonvel_dsp::analysis::fft::Spectrum>(size, window));
  return *spectra.back();
}

}  // namespace

extern "C" {

char* tonvel_measure(const float* samples, size_t frames, double sample_rate) noexcept {
  // Bad input is answered with an error before any work is done under the guard.
  if (samples == nullptr || frames == 0 || !std::isfinite(sample_rate) || sample_rate < kMinMeasureRate) {
    return give(error_json(kNothing));
  }
  return guard_json([&] {
    // guard_json runs the measurement and produces the answer text.
    return measurement(std::span<const float>(samples, std::min(frames, kMaxMeasureFrames)), sample_rate);
  });
}

char* tonvel_measure_stereo(const float* left, const float* right, size_t frames) noexcept {
  if (left == nullptr || right == nullptr || frames == 0) return give(error_json(kNothing));
  const std::size_t n = std::min(frames, kMaxStereoFrames);
  // Both channels are read at the same clamped length n.
  return guard_json([&] { return stereo_measurement({left, n}, {right, n}); });
}

char* tonvel_loudness(const float* left, const float* right, size_t frames, double sample_rate) noexcept {
  // Loudness accepts rates from 8000 to 384000 Hz. The rate is rounded to a whole number before
  // metering.
  if (left == nullptr || right == nullptr || frames == 0 || !std::isfinite(sample_rate) || sample_rate < 8000.0 ||
      sample_rate > 384000.0) {
    return give(error_json(kNothing));
  }
  return guard_json([&] {
    return tonvel_ffi::analysis::loudness_of({left, frames}, {right, frames},
                                             static_cast<std::uint32_t>(std::round(sample_rate)));
  });
}

int32_t tonvel_spectrum(const float* samples, uint32_t fft_size, uint32_t window, float* output) noexcept {
  // fft_size must be a power of two from 256 to 32768.
  if (samples == nullptr || output == nullptr || fft_size < kMinSpectrum || fft_size > kMaxSpectrum ||
      !std::has_single_bit(fft_size)) {
    return 0;
  }
  return tonvel_ffi::util::guard<int32_t>(0, [&] {
    // A window number above 3 falls back to kind 1.
    const std::uint8_t kind = window <= 3 ? static_cast<std::uint8_t>(window) : std::uint8_t{1};
    // The caller's output must hold fft_size / 2 + 1 values, for example 513 for 1024.
    const std::span<float> out(output, fft_size / 2 + 1);
    spectrum_for(fft_size, kind).analyze_db(std::span<const float>(samples, fft_size), out);
    for (float& v : out) {
      // Non-finite bins are written as -200 dB.
      if (!std::isfinite(v)) v = -200.0f;
    }
    // Returns 1 on success. It returns 0 on rejected arguments, or when the guard returns its
    // fallback.
    return int32_t{1};
  });
}

char* tonvel_envelope(const float* samples, size_t frames, uint32_t hop, double sample_rate,
                      double gate_off_seconds) noexcept {
  if (samples == nullptr || frames == 0 || !std::isfinite(sample_rate) || sample_rate < kMinMeasureRate) {
    return give(error_json(kNothing));
  }
  // The hop is clamped to 1 through 65536, so 0 becomes 1.
  const std::uint32_t used_hop = std::clamp<std::uint32_t>(hop, 1, kMaxHop);
  return guard_json([&] {
    return envelope({samples, std::min(frames, kMaxStereoFrames)}, used_hop, sample_rate, gate_off_seconds);
  });
}

}  // extern "C"

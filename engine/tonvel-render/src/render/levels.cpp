// Level figures of finished audio and normalisation to a target.

#include "tonvel_render/levels.hpp"

#include <cmath>
#include <span>

#include "tonvel_dsp/analysis/levels.hpp"
#include "tonvel_dsp/analysis/loudness_meter.hpp"
#include "tonvel_dsp/analysis/true_peak.hpp"

namespace tonvel_render::render {

namespace {

namespace meters = tonvel_dsp::analysis::meters;

// The level reported for "none" or "not measurable".
constexpr double kNoLevel = -200.0;
// Linear levels at or below this have no level.
constexpr double kLevelFloor = 1e-10;
// Audio whose sample peak is at or below this (dBFS) is not normalised.
constexpr double kSilentPeakDb = -150.0;
// An integrated loudness at or below this (LUFS) was not measurable.
constexpr double kUnmeasuredLufs = -199.0;

}  // namespace

Levels measure_levels(const AudioData& audio) {
  Levels levels;
  float peak = 0.0f;
  float true_peak = static_cast<float>(kNoLevel);
  std::uint64_t total = 0;
  double sum = 0.0;
  for (const std::vector<float>& channel : audio.channels) {
    peak = std::fmax(peak, meters::sample_peak(channel));
    true_peak = std::fmax(true_peak,
                          meters::true_peak_dbtp(channel, static_cast<float>(audio.sample_rate)));
    const double rms = meters::rms(channel);
    sum += rms * rms * static_cast<double>(channel.size());
    total += channel.size();
  }
  if (peak > kLevelFloor) levels.peak_db = static_cast<float>(20.0 * std::log10(peak));
  levels.true_peak_dbtp = true_peak;
  if (total > 0) {
    const double rms = std::sqrt(sum / static_cast<double>(total));
    if (rms > kLevelFloor) levels.rms_db = static_cast<float>(20.0 * std::log10(rms));
  }
  // A mono signal is heard on both sides; further channels are not measured.
  // Without channels or a rate there is nothing to measure.
  if (!audio.channels.empty() && audio.sample_rate > 0) {
    const std::span<const float> left = audio.channels[0];
    const std::span<const float> right =
        audio.channels.size() > 1 ? std::span<const float>(audio.channels[1]) : left;
    levels.integrated_lufs = meters::integrated_lufs(left, right, audio.sample_rate);
  }
  return levels;
}

std::expected<double, std::string> normalize(AudioData& audio, const NormalizeTarget& target) {
  const Levels levels = measure_levels(audio);
  if (levels.peak_db <= kSilentPeakDb) return std::unexpected("audio is silent; nothing to normalise");
  double gain_db = 0.0;
  if (const auto* peak = std::get_if<PeakTarget>(&target)) {
    gain_db = peak->dbfs - levels.peak_db;
  } else if (const auto* true_peak = std::get_if<TruePeakTarget>(&target)) {
    gain_db = true_peak->dbtp - levels.true_peak_dbtp;
  } else {
    const auto& loudness = std::get<LoudnessTarget>(target);
    if (levels.integrated_lufs <= kUnmeasuredLufs) {
      return std::unexpected("audio is too quiet or too short for a loudness measurement");
    }
    gain_db = std::fmin(loudness.lufs - levels.integrated_lufs,
                        loudness.ceiling_dbtp - levels.true_peak_dbtp);
  }
  if (!std::isfinite(gain_db)) return std::unexpected("normalisation gain is not finite");
  const auto factor = static_cast<float>(std::pow(10.0, gain_db / 20.0));
  for (std::vector<float>& channel : audio.channels) {
    for (float& s : channel) s *= factor;
  }
  return gain_db;
}

}  // namespace tonvel_render::render

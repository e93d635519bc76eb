// Level figures of finished audio and normalisation to a target.

#include "tonvel_render/levels.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "tonvel_dsp/analysis/meters/levels.hpp"
#include "tonvel_dsp/analysis/meters/loudness_meter.hpp"
#include "tonvel_dsp/analysis/meters/true_peak.hpp"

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

struct LevelMeter::State {
  struct Channel {
    float peak = 0.0f;
    double sum_squares = 0.0;
    meters::TruePeak true_peak;
  };
  std::vector<Channel> channels;
  std::uint64_t frames = 0;
  std::uint32_t sample_rate = 0;
  std::optional<meters::LoudnessMeter> loudness;
};

LevelMeter::LevelMeter(std::uint32_t channels, std::uint32_t sample_rate)
    : state_(std::make_unique<State>()) {
  state_->sample_rate = sample_rate;
  for (std::uint32_t c = 0; c < channels; ++c) {
    state_->channels.push_back(State::Channel{0.0f, 0.0, meters::TruePeak(static_cast<float>(sample_rate))});
  }
  // Without channels or a rate there is no loudness to measure.
  if (channels > 0 && sample_rate > 0) state_->loudness.emplace(sample_rate, 2);
}

LevelMeter::LevelMeter(LevelMeter&&) noexcept = default;
LevelMeter& LevelMeter::operator=(LevelMeter&&) noexcept = default;
LevelMeter::~LevelMeter() = default;

void LevelMeter::add(std::span<const float* const> channels, std::uint64_t frames) {
  const std::size_t count = state_->channels.size();
  // Each channel's squares are summed frame after frame, two channels in
  // one loop so that their chains of additions overlap.
  std::size_t c = 0;
  for (; c + 1 < count; c += 2) {
    double first = state_->channels[c].sum_squares;
    double second = state_->channels[c + 1].sum_squares;
    const float* a = channels[c];
    const float* b = channels[c + 1];
    for (std::uint64_t i = 0; i < frames; ++i) {
      first += static_cast<double>(a[i]) * a[i];
      second += static_cast<double>(b[i]) * b[i];
    }
    state_->channels[c].sum_squares = first;
    state_->channels[c + 1].sum_squares = second;
  }
  if (c < count) {
    double sum = state_->channels[c].sum_squares;
    for (std::uint64_t i = 0; i < frames; ++i) sum += static_cast<double>(channels[c][i]) * channels[c][i];
    state_->channels[c].sum_squares = sum;
  }
  for (c = 0; c < count; ++c) {
    State::Channel& ch = state_->channels[c];
    const std::span<const float> samples(channels[c], frames);
    ch.peak = std::fmax(ch.peak, meters::sample_peak(samples));
    ch.true_peak.process(samples);
  }
  if (state_->loudness) {
    // A mono signal is heard on both sides; further channels are not measured.
    const std::span<const float> left(channels[0], frames);
    const std::span<const float> right(channels[state_->channels.size() > 1 ? 1 : 0], frames);
    state_->loudness->process(left, right);
  }
  state_->frames += frames;
}

Levels LevelMeter::levels() const {
  Levels levels;
  float peak = 0.0f;
  float true_peak = static_cast<float>(kNoLevel);
  std::uint64_t total = 0;
  double sum = 0.0;
  const std::array<float, meters::TruePeak::kTaps> zeros{};
  for (const State::Channel& ch : state_->channels) {
    peak = std::fmax(peak, ch.peak);
    // The detector's delay line is flushed with zeros, on a copy so that the
    // meter can go on.
    meters::TruePeak flushed = ch.true_peak;
    flushed.process(zeros);
    const float channel_peak = flushed.peak();
    true_peak = std::fmax(true_peak, channel_peak > 1e-10f ? 20.0f * std::log10(channel_peak) : -200.0f);
    // The RMS of one channel in single precision, as the meters give it.
    const double rms = state_->frames == 0
                           ? 0.0
                           : static_cast<float>(std::sqrt(ch.sum_squares / static_cast<double>(state_->frames)));
    sum += rms * rms * static_cast<double>(state_->frames);
    total += state_->frames;
  }
  if (peak > kLevelFloor) levels.peak_db = static_cast<float>(20.0 * std::log10(peak));
  levels.true_peak_dbtp = true_peak;
  if (total > 0) {
    const double rms = std::sqrt(sum / static_cast<double>(total));
    if (rms > kLevelFloor) levels.rms_db = static_cast<float>(20.0 * std::log10(rms));
  }
  if (state_->loudness) levels.integrated_lufs = state_->loudness->integrated();
  return levels;
}

Levels measure_levels(const AudioData& audio) {
  LevelMeter meter(static_cast<std::uint32_t>(audio.channels.size()), audio.sample_rate);
  std::vector<const float*> channels;
  for (const std::vector<float>& channel : audio.channels) channels.push_back(channel.data());
  meter.add(channels, audio.frames());
  return meter.levels();
}

std::expected<double, std::string> normalization_gain(const Levels& levels, const NormalizeTarget& target) {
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
  return gain_db;
}

float gain_factor(double gain_db) { return static_cast<float>(std::pow(10.0, gain_db / 20.0)); }

std::expected<double, std::string> normalize(AudioData& audio, const NormalizeTarget& target) {
  const auto gain_db = normalization_gain(measure_levels(audio), target);
  if (!gain_db) return gain_db;
  const float factor = gain_factor(*gain_db);
  for (std::vector<float>& channel : audio.channels) {
    for (float& s : channel) s *= factor;
  }
  return gain_db;
}

}  // namespace tonvel_render::render

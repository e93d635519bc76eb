// Clips of an audio track: their audio at the engine's rate and their
// placement in samples.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "preparation.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_dsp/analysis/resample/resampler.hpp"
#include "tonvel_runtime/plan/seconds.hpp"

namespace tonvel_runtime::plan {

namespace {

// Accepts one channel, or two channels of the same length; no channels or more than two fail.
bool usable_layout(const AudioAsset& asset) {
  const auto& ch = asset.channels;
  if (ch.empty() || ch.size() > 2) return false;
  return ch.size() == 1 || ch[0].size() == ch[1].size();
}

// A new asset at `rate`, each channel converted whole.
AssetPtr resampled(const AudioAsset& asset, std::uint32_t rate) {
  // Builds a new asset at `rate` from the given one, which this code does not modify.
  const tonvel_dsp::analysis::resample::Resampler resampler(asset.sample_rate, rate);
  auto converted = std::make_shared<AudioAsset>();
  converted->sample_rate = rate;
  for (const auto& channel : asset.channels) converted->channels.push_back(resampler.process(channel));
  return converted;
}

}  // namespace

// Loads, checks and resamples each clip's asset, then places the clip in samples at the engine
// rate. The first clip that fails fails the whole track.
std::expected<std::vector<ClipExec>, std::string> PreparedProgram::Preparation::prepare_clips(
    const tonvel_ir::music::Track& track) {
  std::vector<ClipExec> clips;
  for (const auto& clip : track.clips) {
    auto loaded = assets.load(clip.asset);
    if (!loaded) return std::unexpected(fmt::format("track '{}': {}", track.name, loaded.error()));
    AssetPtr asset = std::move(*loaded);
    if (!asset || !usable_layout(*asset)) {
      return std::unexpected(
          fmt::format("asset '{}' must have one or two channels of equal length", clip.asset));
    }
    const double frames = static_cast<double>(asset->channels[0].size());
    if (asset->sample_rate == 0 ||
        !(frames / static_cast<double>(asset->sample_rate) <= options.max_asset_seconds)) {
      return std::unexpected(fmt::format("asset '{}' is longer than {} s or has no sample rate",
                                         clip.asset,
                                         tonvel_base::message_number_text(options.max_asset_seconds)));
    }
    if (asset->sample_rate != rate) asset = resampled(*asset, rate);

    const std::uint64_t n = asset->channels[0].size();
    ClipExec c;
    // The offset is clamped to the asset length so that available cannot wrap: with n = 1000 and a
    // larger offset, the offset becomes 1000 and the length 0.
    c.offset = std::min(n, seconds_to_samples(clip.offset_sec, rate));
    const std::uint64_t available = n - c.offset;
    // Without a length the clip runs to the end of the asset.
    c.length = clip.length_sec ? std::min(available, seconds_to_samples(*clip.length_sec, rate))
                               : available;
    c.start = seconds_to_samples(clip.start_sec, rate);
    // Decibels become a linear amplitude: 0 dB gives 1, and -6 dB gives about 0.501.
    c.gain = static_cast<float>(std::pow(10.0, clip.gain_db / 20.0));
    // Each fade is capped at the clip length but not against the other fade, so the two may
    // overlap.
    c.fade_in = std::min(c.length, seconds_to_samples(clip.fade_in_sec, rate));
    c.fade_out = std::min(c.length, seconds_to_samples(clip.fade_out_sec, rate));
    // Counts 4 bytes per sample per channel, measured after resampling.
    clip_bytes += asset->channels.size() * n * 4;
    c.asset = std::move(asset);
    clips.push_back(std::move(c));
  }
  return clips;
}

}  // namespace tonvel_runtime::plan

// Decoded audio files for the wave lab: opened once, read by channel, drawn
// through a waveform overview built on first use.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/analysis/overview/overview.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_ffi/util/guard.hpp"
#include "tonvel_render/file.hpp"

namespace overview = tonvel_dsp::analysis::overview;

// The handle given to C callers. It owns the decoded channels, one lazily built overview per
// channel, and a reused column buffer.
struct TonvelAudio {
  // All of one length; at least one.
  std::vector<std::vector<float>> channels;
  // One slot per channel, empty until that channel is first drawn.
  std::vector<std::optional<overview::Overview>> overviews;
  // Scratch of the last overview call, reused.
  std::vector<overview::Column> buckets;
  std::uint32_t sample_rate = 0;
};

namespace {

// Decoding is refused past these byte, frame and channel limits.
inline constexpr tonvel_render::file::ReadLimits kReadLimits{
    .max_bytes = 2147483648ull, .max_frames = 1382400000ull, .max_channels = 8};
// The overview pyramid: 256-frame blocks, each level four times coarser.
inline constexpr std::uint64_t kOverviewBase = 256;
inline constexpr std::uint64_t kOverviewFactor = 4;

// Returns a newly allocated handle that the caller releases with tonvel_audio_free. Decoder errors
// are passed on unchanged.
[[nodiscard]] std::expected<TonvelAudio*, std::string> open(std::string_view path) {
  std::expected<tonvel_render::file::DecodedFile, std::string> decoded =
      tonvel_render::file::read_audio_file(std::filesystem::path(path), kReadLimits);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  if (decoded->audio.channels.empty()) return std::unexpected("the file has no audio channel");
  auto* audio = new TonvelAudio();
  audio->channels = std::move(decoded->audio.channels);
  audio->overviews.resize(audio->channels.size());
  audio->sample_rate = decoded->audio.sample_rate;
  return audio;
}

std::size_t overview_of(TonvelAudio& audio, std::uint32_t channel, std::size_t start, std::size_t buckets,
                        float* minima, float* maxima, float* rms, double frames_per_bucket) {
  const std::vector<float>& samples = audio.channels[channel];
  const std::uint64_t total = samples.size();
  // The start is clamped to the channel length before the end is derived from it.
  const std::uint64_t s = std::min<std::uint64_t>(start, total);
  const std::uint64_t span =
      tonvel_base::saturating_cast<std::uint64_t>(std::ceil(frames_per_bucket * static_cast<double>(buckets)));
  // The end is start plus the span, saturating at UINT64_MAX, then capped at the channel length.
  const std::uint64_t end = std::min(span > UINT64_MAX - s ? UINT64_MAX : s + span, total);
  // Returns 0 when the start is at or past the end of the audio.
  if (start >= end) return 0;
  const std::uint64_t wanted = tonvel_base::saturating_cast<std::uint64_t>(
      std::ceil(static_cast<double>(end - s) / frames_per_bucket));
  const std::size_t n = static_cast<std::size_t>(std::clamp<std::uint64_t>(wanted, 1, buckets));
  std::optional<overview::Overview>& pyramid = audio.overviews[channel];
  // The pyramid is built on the first request for this channel and reused afterwards.
  if (!pyramid) pyramid = overview::Overview::build(samples, kOverviewBase, kOverviewFactor);
  pyramid->summarize(std::span<const float>(samples), s, end, n, audio.buckets);
  // At most the caller's bucket count is copied into the three output arrays.
  const std::size_t written = std::min(buckets, audio.buckets.size());
  for (std::size_t i = 0; i < written; ++i) {
    minima[i] = audio.buckets[i].min;
    maxima[i] = audio.buckets[i].max;
    rms[i] = audio.buckets[i].rms;
  }
  return written;
}

}  // namespace

extern "C" {

// On failure it returns null and, when error_message is given, stores the message there through
// give.
TonvelAudio* tonvel_audio_open(const char* path, char** error_message) noexcept {
  std::optional<std::string_view> text = tonvel_ffi::util::text_in(path);
  std::expected<TonvelAudio*, std::string> opened = std::unexpected(std::string("invalid path"));
  if (text) {
    // Anything caught by the guard is reported with the generic read message.
    opened = tonvel_ffi::util::guard<std::expected<TonvelAudio*, std::string>>(
        std::unexpected(std::string("internal error while reading the file")), [&] { return open(*text); });
  }
  if (opened) return *opened;
  if (error_message != nullptr) *error_message = tonvel_ffi::util::give(std::move(opened.error()));
  return nullptr;
}

void tonvel_audio_free(TonvelAudio* audio) noexcept { delete audio; }

uint32_t tonvel_audio_channels(TonvelAudio* audio) noexcept {
  return audio == nullptr ? 0 : static_cast<uint32_t>(audio->channels.size());
}

size_t tonvel_audio_frames(TonvelAudio* audio) noexcept {
  // Channels is never empty, because open refuses files without channels, so front always exists.
  return audio == nullptr ? 0 : audio->channels.front().size();
}

double tonvel_audio_sample_rate(TonvelAudio* audio) noexcept { return audio == nullptr ? 0.0 : audio->sample_rate; }

const float* tonvel_audio_channel(TonvelAudio* audio, uint32_t channel) noexcept {
  if (audio == nullptr || channel >= audio->channels.size()) return nullptr;
  // The pointer stays valid as long as the handle does.
  return audio->channels[channel].data();
}

size_t tonvel_audio_overview(TonvelAudio* audio, uint32_t channel, size_t start_frame, size_t buckets,
                             float* minima, float* maxima, float* rms, double frames_per_bucket) noexcept {
  // Frames per bucket must be finite and positive, and the channel must exist.
  if (audio == nullptr || minima == nullptr || maxima == nullptr || rms == nullptr || buckets == 0 ||
      !std::isfinite(frames_per_bucket) || !(frames_per_bucket > 0.0) || channel >= audio->channels.size()) {
    return 0;
  }
  return tonvel_ffi::util::guard<size_t>(0, [&] {
    return overview_of(*audio, channel, start_frame, buckets, minima, maxima, rms, frames_per_bucket);
  });
}

}  // extern "C"

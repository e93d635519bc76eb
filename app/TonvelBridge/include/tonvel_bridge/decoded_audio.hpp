#pragma once
// One audio file (WAV, AIFF or FLAC) decoded into the library's memory: its
// samples, and min/max/RMS overviews for waveform drawing. Shared between
// threads through a shared_ptr; samples and the file's properties need no
// lock, while overviews (which build and reuse the library's per-handle
// summary and scratch buffer) are serialised per object. The handle is
// released with the last reference.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tonvel_bridge/tonvel_error.hpp"
#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {

class DecodedAudio final {
 public:
  // One value per bucket in each list, all three of equal length.
  struct Overview {
    std::vector<float> min;
    std::vector<float> max;
    std::vector<float> rms;

    bool operator==(const Overview&) const = default;
  };

  // Decodes the file at `path`. A failure is a Library error with the
  // library's message, or "The audio file could not be read." without one.
  [[nodiscard]] static std::expected<std::shared_ptr<DecodedAudio>, TonvelError> open(const std::string& path);

  DecodedAudio(const DecodedAudio&) = delete;
  DecodedAudio& operator=(const DecodedAudio&) = delete;

  // Frames per channel.
  std::int64_t frames() const { return frames_; }
  std::int64_t channels() const { return channels_; }
  // Hz, as stored in the file.
  double sample_rate() const { return sample_rate_; }
  const std::string& path() const { return path_; }
  // Seconds; 0 without a positive rate.
  double duration() const;

  // A copy of up to `count` frames of `channel` from `start`; empty when
  // the channel or the start is out of range.
  std::vector<float> samples(std::int64_t channel, std::int64_t start, std::int64_t count) const;

  // Up to `buckets` buckets of `frames_per_bucket` frames (at least 1) from
  // `start_frame` (at least 0); fewer where the file ends, none for a
  // channel out of range or fewer than one bucket.
  Overview overview(std::int64_t channel, std::int64_t start_frame, double frames_per_bucket,
                    std::int64_t buckets) const;

 private:
  struct HandleFree {
    void operator()(TonvelAudio* audio) const noexcept { tonvel_audio_free(audio); }
  };

  DecodedAudio(TonvelAudio* handle, std::string path);

  std::unique_ptr<TonvelAudio, HandleFree> handle_;
  mutable std::mutex overview_lock_;
  std::int64_t frames_ = 0;
  std::int64_t channels_ = 0;
  double sample_rate_ = 0;
  std::string path_;
};

}  // namespace tonvel_bridge

/*
 * Holds one audio file decoded by the library and serves sample slices and bucketed min, max and
 * rms overviews from it. `open` builds instances on the heap behind a `shared_ptr`. The frame
 * count, channel count and rate are read once, when the handle is adopted. Overview calls on the
 * library are serialised by `overview_lock_`, while `samples` takes no lock.
 */
#include "tonvel_bridge/decoded_audio.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tonvel_base/utf8.hpp"
#include "tonvel_bridge/answer.hpp"

namespace tonvel_bridge {

std::expected<std::shared_ptr<DecodedAudio>, TonvelError> DecodedAudio::open(const std::string& path) {
  char* message = nullptr;
  TonvelAudio* handle = tonvel_audio_open(path.c_str(), &message);
  // The library's message is taken by `Answer` and cleaned of invalid UTF-8 whether or not the
  // open succeeded. An empty message falls back to a fixed text.
  const std::string error = tonvel_base::replace_invalid_utf8(answer_text(Answer(message)));
  if (handle == nullptr) {
    return std::unexpected(TonvelError::library(error.empty() ? "The audio file could not be read." : error));
  }
  return std::shared_ptr<DecodedAudio>(new DecodedAudio(handle, path));
}

// The library's frame count is clamped to the largest `int64_t` rather than wrapping negative.
DecodedAudio::DecodedAudio(TonvelAudio* handle, std::string path)
    : handle_(handle),
      frames_(static_cast<std::int64_t>(
          std::min<std::size_t>(tonvel_audio_frames(handle), std::numeric_limits<std::int64_t>::max()))),
      channels_(tonvel_audio_channels(handle)),
      sample_rate_(tonvel_audio_sample_rate(handle)),
      path_(std::move(path)) {}

double DecodedAudio::duration() const {
  // For example, 96000 frames at 48000 Hz gives 2.0 seconds. A rate of zero gives 0 instead of
  // dividing by zero.
  return sample_rate_ > 0 ? static_cast<double>(frames_) / sample_rate_ : 0.0;
}

std::vector<float> DecodedAudio::samples(std::int64_t channel, std::int64_t start, std::int64_t count) const {
  // An out-of-range channel or a start at or past the end yields an empty vector.
  if (channel < 0 || channel >= channels_ || start < 0 || start >= frames_) return {};
  const float* data = tonvel_audio_channel(handle_.get(), static_cast<std::uint32_t>(channel));
  if (data == nullptr) return {};
  // The count is cut at the end of the file: with 100 frames, start 90 and count 50 gives 10
  // samples. A count of zero or below gives nothing.
  const std::int64_t n = std::min(frames_ - start, count);
  if (n <= 0) return {};
  return std::vector<float>(data + start, data + start + n);
}

DecodedAudio::Overview DecodedAudio::overview(std::int64_t channel, std::int64_t start_frame,
                                              double frames_per_bucket, std::int64_t buckets) const {
  if (buckets < 1 || channel < 0 || channel >= channels_) return {};
  // A bucket holds at least one frame, so no more than `frames_` buckets can
  // ever be filled: a larger request would only allocate zeros to cut away.
  const auto room = static_cast<std::size_t>(std::min(buckets, std::max<std::int64_t>(frames_, 1)));
  // Three buffers of `room` floats are handed to the library and shrunk afterwards to what it
  // actually filled.
  Overview out{std::vector<float>(room), std::vector<float>(room), std::vector<float>(room)};
  std::size_t filled = 0;
  {
    std::lock_guard lock(overview_lock_);
    // A negative start is treated as 0, and a hop below one frame per bucket is raised to 1.
    filled = tonvel_audio_overview(handle_.get(), static_cast<std::uint32_t>(channel),
                                   static_cast<std::size_t>(std::max<std::int64_t>(start_frame, 0)), room,
                                   out.min.data(), out.max.data(), out.rms.data(),
                                   std::fmax(frames_per_bucket, 1.0));
  }
  // The count the library reports is capped at `room`, so a larger report can never grow the
  // vectors past the buffers it filled.
  filled = std::min(filled, room);
  out.min.resize(filled);
  out.max.resize(filled);
  out.rms.resize(filled);
  return out;
}

}  // namespace tonvel_bridge

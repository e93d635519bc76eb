/*
 * Builds fixed-length analysis windows from rendered audio. offline_span picks the frames that end
 * at the cursor, and offline_window copies both channels from there and pads them to the requested
 * length. right_align_tap_read shifts a short tap read so its frames sit at the end.
 */
#include "tonvel_ui/core/wavelab/lab_windows.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

bool window_frames_allowed(std::int64_t frames) { return frames >= 1 && frames <= kMaxWindowFrames; }

void right_align_tap_read(std::span<float> side, std::int64_t copied) {
  const auto n = static_cast<std::int64_t>(side.size());
  // Example: a side of 4 with one copied frame a goes from [a,?,?,?] to [0,0,0,a].
  const std::int64_t m = std::clamp<std::int64_t>(copied, 0, n);
  if (m == n) return;
  // The copied frames may overlap their new place: a backward move.
  std::copy_backward(side.begin(), side.begin() + m, side.end());
  std::fill(side.begin(), side.end() - m, 0.0f);
}

OfflineSpan offline_span(double cursor_sec, double sample_rate, std::int64_t total, std::int64_t frames) {
  const double cursor = std::isfinite(cursor_sec) ? cursor_sec : 0.0;
  const auto k = tonvel_base::saturating_cast<std::int64_t>(cursor * sample_rate);
  // The window ends at the cursor but never before frames nor past the audio: at 48 kHz a 1 s
  // cursor with 4096 frames and 100000 total gives start 43904, count 4096; with only 1000 total
  // it gives start 0, count 1000.
  const std::int64_t end = std::min(std::max(k, frames), std::max<std::int64_t>(total, 0));
  const std::int64_t start = std::max<std::int64_t>(0, end - frames);
  return {start, end - start};
}

std::optional<LabWindow> offline_window(const SampledAudio& audio, double cursor_sec, std::int64_t frames) {
  if (!window_frames_allowed(frames) || audio.frames() < 1) return std::nullopt;
  const double rate = audio.sample_rate();
  const OfflineSpan span = offline_span(cursor_sec, rate, audio.frames(), frames);
  LabWindow w;
  w.left = audio.samples(0, span.start, frames);
  // Mono audio uses the left samples for both sides; the resizes below pad a short read with zeros
  // up to frames.
  w.right = audio.channels() >= 2 ? audio.samples(1, span.start, frames) : w.left;
  w.left.resize(static_cast<std::size_t>(frames), 0.0f);
  w.right.resize(static_cast<std::size_t>(frames), 0.0f);
  w.sample_rate = rate;
  w.is_live = false;
  w.stamp = static_cast<std::uint64_t>(span.start);
  return w;
}

}  // namespace tonvel_ui::core

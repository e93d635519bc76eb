#pragma once
// How the signal source cuts its windows. A live window holds the newest
// frames of the engine's tap at its end, so every live window ends at the
// newest frame whatever its size; the tap gives at most kTapReadFrames per
// read, and older positions stay silent. An offline window ends at the
// cursor, but never starts before the first frame nor runs past the last;
// a signal shorter than the window is padded with silence at its end.

#include <cstdint>
#include <optional>
#include <span>

#include "tonvel_ui/core/wavelab/lab_window.hpp"
#include "tonvel_ui/core/wavelab/sampled_audio.hpp"

namespace tonvel_ui::core {

// The largest window any tool may ask for: the oscilloscope's 2 × 1000 ms
// at 768 kHz. A stored setting no control offers (a span of 1e9 ms) must
// not make a window allocate without bound, so larger requests get none.
inline constexpr std::int64_t kMaxWindowFrames = 2'097'152;

// The most frames one read of the engine's tap copies.
inline constexpr std::int64_t kTapReadFrames = 65536;

// 1 … kMaxWindowFrames.
bool window_frames_allowed(std::int64_t frames);

// After a tap read that copied `copied` frames into the start of `side`,
// moves them to its end and silences the positions before them.
void right_align_tap_read(std::span<float> side, std::int64_t copied);

// The frames an offline window of `frames` reads from a signal of `total`
// frames with the cursor at `cursor_sec` (a non-finite cursor counts as 0):
// from `start`, `count` of them (fewer than asked only when the signal is
// shorter than the window).
struct OfflineSpan {
  std::int64_t start = 0;
  std::int64_t count = 0;

  bool operator==(const OfflineSpan&) const = default;
};
OfflineSpan offline_span(double cursor_sec, double sample_rate, std::int64_t total, std::int64_t frames);

// The offline window itself: channel 0 on the left, channel 1 on the right
// (a mono signal on both sides), silence appended up to `frames`, the stamp
// the first frame's index. None for a request out of range or a signal with
// no frames.
std::optional<LabWindow> offline_window(const SampledAudio& audio, double cursor_sec, std::int64_t frames);

}  // namespace tonvel_ui::core

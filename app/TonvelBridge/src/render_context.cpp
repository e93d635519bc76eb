/*
 * Renders engine audio into stereo buffers in pieces no larger than the context's
 * max_block_frames; render_block checks a planar channel array first.
 */
#include "tonvel_bridge/render_context.hpp"

#include <algorithm>

namespace tonvel_bridge {

void render_chunked(const RenderContext& context, float* left, float* right, std::size_t frames) noexcept {
  const std::size_t block = std::max<std::uint32_t>(context.max_block_frames, 1);
  for (std::size_t at = 0; at < frames;) {
    // Example: 1000 frames with a 256-frame block run as 256, 256, 256 and 232; a block of 0 is
    // treated as 1.
    const auto chunk = static_cast<std::uint32_t>(std::min(frames - at, block));
    tonvel_engine_process(context.engine, left + at, right + at, chunk);
    at += chunk;
  }
}

bool render_block(const RenderContext& context, float* const* channels, std::size_t channel_count,
                  std::size_t frames) noexcept {
  if (channels == nullptr || channel_count < 2 || channels[0] == nullptr || channels[1] == nullptr) return false;
  render_chunked(context, channels[0], channels[1], frames);
  return true;
}

}  // namespace tonvel_bridge

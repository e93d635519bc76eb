#pragma once
// Pulling audio from an engine on a device's render thread. The thread gets
// two plain values, copied when its stream is built: the engine pointer and
// the engine's block bound. It holds no reference to the handle or the host
// (the host keeps the handle alive until the stream has stopped), and the
// functions here never allocate, lock, throw or wait.

#include <cstddef>
#include <cstdint>

#include "tonvel_ffi/tonvel.h"

namespace tonvel_bridge {

struct RenderContext {
  TonvelEngine* engine = nullptr;
  // At least 1: the largest frame count handed to the engine in one call.
  std::uint32_t max_block_frames = 1;
};

// Renders `frames` frames into `left` and `right`, in calls of at most
// max_block_frames whatever the device asks for.
void render_chunked(const RenderContext& context, float* left, float* right, std::size_t frames) noexcept;

// The render block of an output stream: `channels` are the device's
// non-interleaved buffers. Fewer than two, or a null one among the first
// two, renders nothing and returns false: the caller marks the buffer
// silent.
[[nodiscard]] bool render_block(const RenderContext& context, float* const* channels, std::size_t channel_count,
                                std::size_t frames) noexcept;

}  // namespace tonvel_bridge

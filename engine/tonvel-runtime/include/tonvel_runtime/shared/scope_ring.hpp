#pragma once
// The last 131072 frames of a stereo signal, written by the audio thread a
// block at a time and read by any thread for displays and loudness
// measurement. The writer never waits: a reader copies, then checks by
// rereading the frame count whether the writer overtook what it copied.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace tonvel_runtime::shared {

class ScopeRing {
 public:
  // Frames kept; frame k lives at index k mod kFrames.
  static constexpr std::uint64_t kFrames = 131072;
  // Most frames one read_latest copies: half the ring, so that a copy can be
  // checked against a writer that runs on meanwhile.
  static constexpr std::uint64_t kMaxRead = 65536;
  // Copies made before the last one is returned unchecked.
  static constexpr int kReadAttempts = 4;

  // Frames written since creation.
  std::uint64_t frames_written() const { return written_.load(std::memory_order_acquire); }

  // Writer (audio thread): appends min(left, right) frames.
  void append(std::span<const float> left, std::span<const float> right);

  // Writer side: every sample becomes 0; the frame count is kept.
  void clear();

  // Any thread: fills min(left, right, kMaxRead) frames of both destinations
  // with the most recent frames (zeros before the first frame ever written)
  // and returns the frame count the copy ends at.
  std::uint64_t read_latest(std::span<float> left, std::span<float> right) const;

 private:
  // Relaxed atomics: the writer may overwrite a frame while a reader copies
  // it; the reader detects that through `written_` and copies again.
  std::array<std::atomic<float>, kFrames> left_{};
  std::array<std::atomic<float>, kFrames> right_{};
  std::atomic<std::uint64_t> written_{0};
};

}  // namespace tonvel_runtime::shared

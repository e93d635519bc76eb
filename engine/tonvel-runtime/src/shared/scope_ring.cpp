/*
 * Keeps the newest kFrames stereo frames for one writer and polling readers. append stores each
 * frame at its absolute number modulo kFrames, then publishes the total with a release store.
 * read_latest acquires that total, copies the newest frames and rechecks the total to see whether
 * the writer lapped them.
 */
#include "tonvel_runtime/shared/scope_ring.hpp"

#include <algorithm>

namespace tonvel_runtime::shared {

void ScopeRing::append(std::span<const float> left, std::span<const float> right) {
  const std::size_t n = std::min(left.size(), right.size());
  const std::uint64_t w = written_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>((w + i) % kFrames);
    left_[at].store(left[i], std::memory_order_relaxed);
    right_[at].store(right[i], std::memory_order_relaxed);
  }
  // The release store makes the samples above visible to any reader that acquires this count.
  written_.store(w + n, std::memory_order_release);
}

void ScopeRing::clear() {
  for (auto& s : left_) s.store(0.0f, std::memory_order_relaxed);
  for (auto& s : right_) s.store(0.0f, std::memory_order_relaxed);
}

std::uint64_t ScopeRing::read_latest(std::span<float> left, std::span<float> right) const {
  const std::uint64_t n = std::min<std::uint64_t>({left.size(), right.size(), kMaxRead});
  std::uint64_t w = written_.load(std::memory_order_acquire);
  for (int attempt = 1;; ++attempt) {
    for (std::uint64_t j = 0; j < n; ++j) {
      // Frame w - n + j; frames before 0 were never written.
      if (w + j < n) {
        // With w = 3 and n = 5, j = 0 and 1 fall before frame 0 and come out as silence.
        left[j] = 0.0f;
        right[j] = 0.0f;
        continue;
      }
      const std::size_t at = static_cast<std::size_t>((w - n + j) % kFrames);
      left[j] = left_[at].load(std::memory_order_relaxed);
      right[j] = right_[at].load(std::memory_order_relaxed);
    }
    // The last attempt returns its copy unchecked.
    if (attempt == kReadAttempts) return w;
    // The copies above must be done before the count is read again.
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::uint64_t again = written_.load(std::memory_order_acquire);
    // The copy is kept when fewer than kFrames - n frames were published since w; otherwise it is
    // redone, ending at the newer count.
    if (again - w < kFrames - n) return w;
    w = again;
  }
}

}  // namespace tonvel_runtime::shared

#pragma once
// A bounded single-producer, single-consumer ring: the road by which the
// controlling side hands commands and programs to the audio thread and the
// audio thread hands finished programs back. Neither end ever waits or
// allocates; each end is used by one thread at a time.
//
// `head` counts the items taken and `tail` the items added; both only grow,
// and an item lives in the slot its counter selects (counter & mask). Each
// counter has one writer, which publishes it with a release store after the
// slot is written or emptied; the other end reads it with an acquire load.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tonvel_runtime::spsc {

template <typename T>
class Ring {
 public:
  // The capacity is rounded up to a power of two (at least 1). Every slot is
  // made here; nothing is allocated afterwards.
  explicit Ring(std::size_t capacity)
      : slots_(std::bit_ceil(capacity == 0 ? std::size_t{1} : capacity)),
        mask_(slots_.size() - 1) {}

  std::size_t capacity() const { return slots_.size(); }

  // Producer side: the item is stored, or handed back when the ring is full.
  [[nodiscard]] std::expected<void, T> push(T item) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    if (tail - head > mask_) return std::unexpected(std::move(item));
    slots_[tail & mask_].emplace(std::move(item));
    tail_.store(tail + 1, std::memory_order_release);
    return {};
  }

  // Consumer side: whether nothing waits to be taken.
  bool empty() const {
    return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_relaxed);
  }

  // Consumer side: the oldest item, or nothing when the ring is empty.
  std::optional<T> pop() {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    if (tail == head) return std::nullopt;
    std::optional<T>& slot = slots_[head & mask_];
    std::optional<T> item(std::move(*slot));
    slot.reset();
    head_.store(head + 1, std::memory_order_release);
    return item;
  }

 private:
  // Items still between head and tail are destroyed with the ring.
  std::vector<std::optional<T>> slots_;
  std::uint64_t mask_;
  std::atomic<std::uint64_t> head_{0};
  std::atomic<std::uint64_t> tail_{0};
};

// The sending end; one thread at a time.
template <typename T>
class Producer {
 public:
  explicit Producer(std::shared_ptr<Ring<T>> ring) : ring_(std::move(ring)) {}
  [[nodiscard]] std::expected<void, T> push(T item) { return ring_->push(std::move(item)); }

 private:
  std::shared_ptr<Ring<T>> ring_;
};

// The receiving end; one thread at a time.
template <typename T>
class Consumer {
 public:
  explicit Consumer(std::shared_ptr<Ring<T>> ring) : ring_(std::move(ring)) {}
  std::optional<T> pop() { return ring_->pop(); }
  bool empty() const { return ring_->empty(); }

 private:
  std::shared_ptr<Ring<T>> ring_;
};

// A ring of at least `capacity` slots (rounded up to a power of two) and its
// two ends.
template <typename T>
std::pair<Producer<T>, Consumer<T>> ring(std::size_t capacity) {
  auto shared = std::make_shared<Ring<T>>(capacity);
  return {Producer<T>(shared), Consumer<T>(shared)};
}

}  // namespace tonvel_runtime::spsc

#pragma once
// The notes of one track that have had a note-on and no note-off yet. A
// note-off ends the oldest open note of its channel and key, so each of the
// 2,048 (channel, key) pairs keeps its own first-in first-out queue: the
// same answer as searching one list from its oldest entry, without the
// quadratic time a file holding many open notes would cost.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tonvel_interop::midi {

struct OpenNote {
  std::uint64_t tick = 0;
  // Position in the order of note-ons, for closing the rest in that order.
  // A note-on takes at least three bytes, so a file within the size limit
  // has fewer than 2^32 of them.
  std::uint32_t seq = 0;
  std::uint8_t channel = 0;
  std::uint8_t key = 0;
  std::uint8_t velocity = 0;
};

class OpenNotes {
 public:
  void open(std::uint64_t tick, std::uint8_t channel, std::uint8_t key, std::uint8_t velocity);
  // Removes and returns the oldest open note of the channel and key.
  std::optional<OpenNote> close(std::uint8_t channel, std::uint8_t key);
  // Moves every note still open into `out` in note-on order and leaves the
  // set empty, its memory released: a hostile track may leave millions
  // open.
  void drain(std::vector<OpenNote>& out);

 private:
  static constexpr std::size_t kQueues = 16 * 128;

  struct Queue {
    std::vector<OpenNote> items;
    // Entries before it are closed.
    std::size_t head = 0;
    bool listed = false;
  };

  // On the heap: 2,048 queues are too large for a caller's stack.
  std::vector<Queue> queues_ = std::vector<Queue>(kQueues);
  // Queues that received a note since the last drain.
  std::vector<std::uint16_t> used_;
  std::uint32_t next_seq_ = 0;
};

}  // namespace tonvel_interop::midi

/*
 * Pairs note-offs with note-ons, first in, first out, in one queue per channel and key. used_
 * lists the queues that have been touched, so drain visits only those, and seq numbers the notes
 * in the order they opened.
 */
#include "midi/open_notes.hpp"

#include <algorithm>

namespace tonvel_interop::midi {

void OpenNotes::open(std::uint64_t tick, std::uint8_t channel, std::uint8_t key,
                     std::uint8_t velocity) {
  // Channels 0-15 and keys 0-127 give indices 0 to 2047.
  const auto index = static_cast<std::uint16_t>(channel * 128u + key);
  Queue& q = queues_[index];
  if (!q.listed) {
    q.listed = true;
    used_.push_back(index);
  }
  q.items.push_back(OpenNote{tick, next_seq_++, channel, key, velocity});
}

std::optional<OpenNote> OpenNotes::close(std::uint8_t channel, std::uint8_t key) {
  Queue& q = queues_[channel * 128u + key];
  // A note-off with no open note of its channel and key gives nothing.
  if (q.head >= q.items.size()) return std::nullopt;
  const OpenNote note = q.items[q.head++];
  // Once every entry is closed, the queue is reset instead of being compacted.
  if (q.head == q.items.size()) {
    q.items.clear();
    q.head = 0;
  } else if (q.head * 2 > q.items.size()) {
    // Drop the closed front once it is the larger half: each entry is moved
    // at most once more on average.
    q.items.erase(q.items.begin(), q.items.begin() + static_cast<std::ptrdiff_t>(q.head));
    q.head = 0;
  }
  return note;
}

void OpenNotes::drain(std::vector<OpenNote>& out) {
  out.clear();
  for (const std::uint16_t index : used_) {
    Queue& q = queues_[index];
    out.insert(out.end(), q.items.begin() + static_cast<std::ptrdiff_t>(q.head), q.items.end());
    // Swapping with an empty vector frees the queue's memory as well as emptying it.
    std::vector<OpenNote>().swap(q.items);
    q.head = 0;
    q.listed = false;
  }
  used_.clear();
  // Notes still open, collected queue by queue, are put back into the order they were opened
  // across all queues.
  std::sort(out.begin(), out.end(),
            [](const OpenNote& a, const OpenNote& b) { return a.seq < b.seq; });
}

}  // namespace tonvel_interop::midi

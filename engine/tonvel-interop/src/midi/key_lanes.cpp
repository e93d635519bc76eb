#include "midi/key_lanes.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include "midi/channels.hpp"

namespace tonvel_interop::midi {
namespace {

constexpr std::size_t kChannels = 16;
constexpr std::size_t kKeys = 128;

// One channel of a track and, per key, the note-off ticks of its notes
// still sounding, in the order they started (a queue: `head` is its front).
// While the channel is kept right these only grow along the queue.
struct Lane {
  std::uint8_t channel;
  std::array<std::vector<std::uint32_t>, kKeys> ends{};
  std::array<std::size_t, kKeys> head{};

  // Whether a note of `key` from `on` to `off` pairs right here: every note
  // of its key still sounding at `on` ends no later than it does. Notes
  // that ended by `on` are dropped first (their note-off comes before a
  // note-on of the same tick).
  bool takes(std::uint8_t key, std::uint32_t on, std::uint32_t off) {
    std::vector<std::uint32_t>& queue = ends[key];
    std::size_t& front = head[key];
    while (front < queue.size() && queue[front] <= on) ++front;
    if (front == queue.size()) {
      queue.clear();
      front = 0;
      return true;
    }
    return queue.back() <= off;
  }
};

}  // namespace

SpareChannels::SpareChannels(const std::vector<bool>& used) {
  for (std::size_t c = 0; c < kChannels; ++c) {
    if (c != kDrumChannel && (c >= used.size() || !used[c])) free_.push_back(static_cast<std::uint8_t>(c));
  }
}

std::optional<std::uint8_t> SpareChannels::take() {
  if (next_ == free_.size()) return std::nullopt;
  return free_[next_++];
}

void assign_channels(std::vector<LaneNote>& notes, std::uint8_t channel, bool drum, SpareChannels& spare) {
  std::stable_sort(notes.begin(), notes.end(), [](const LaneNote& a, const LaneNote& b) {
    return std::tie(a.on, a.key, a.off) < std::tie(b.on, b.key, b.off);
  });
  std::vector<Lane> lanes;
  lanes.push_back(Lane{channel});
  // A further channel for the track: a spare one, else a melodic channel
  // the track does not use yet.
  auto further = [&]() -> std::optional<std::uint8_t> {
    if (std::optional<std::uint8_t> c = spare.take()) return c;
    for (std::uint8_t c = 0; c < kChannels; ++c) {
      const bool taken = std::any_of(lanes.begin(), lanes.end(), [&](const Lane& l) { return l.channel == c; });
      if (c != kDrumChannel && !taken) return c;
    }
    return std::nullopt;
  };
  for (LaneNote& n : notes) {
    Lane* lane = nullptr;
    for (Lane& l : lanes) {
      if (l.takes(n.key, n.on, n.off)) {
        lane = &l;
        break;
      }
    }
    if (lane == nullptr && !drum) {
      if (std::optional<std::uint8_t> c = further()) {
        lanes.push_back(Lane{*c});
        lane = &lanes.back();
      }
    }
    // Nothing left to give (a drum track, or sixteen notes of one key
    // nested in each other): the track's own channel.
    if (lane == nullptr) lane = &lanes.front();
    lane->ends[n.key].push_back(n.off);
    n.channel = lane->channel;
  }
}

}  // namespace tonvel_interop::midi

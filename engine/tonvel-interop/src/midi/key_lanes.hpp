#pragma once
// The channel of each note of a written track, chosen so that overlapping
// notes of one key come back with their own lengths.
//
// A reader pairs a note-off with the oldest open note-on of its channel and
// key (first in, first out: ours does, as most do). When two notes of one
// key sound together on one channel, the first note-off therefore ends the
// note that started first. Their lengths survive when, on each channel, the
// notes of one key that overlap end in the order they start. The writer
// keeps that so:
//   - notes of one key that start on one tick are written shortest first;
//   - a note that starts while a longer note of its key still sounds on the
//     track's channel (a second voice playing the same key inside the
//     first's length) goes to a further channel of the track, where it
//     pairs with its own note-off.
// A track's further channels are channels no track of the file uses, given
// out in ascending order, so a player that merges the tracks does not mix
// them up either; when none is left, other melodic channels are shared
// (readers pair the notes of each track apart). A drum track stays on the
// drum channel, which is what makes it drums: there a nested hit of one key
// may still be paired first in, first out.

#include <cstdint>
#include <optional>
#include <vector>

namespace tonvel_interop::midi {

// One note as written: its ticks, key and velocity byte, and the channel
// assign_channels chooses.
struct LaneNote {
  std::uint32_t on = 0;
  std::uint32_t off = 0;
  std::uint8_t key = 0;
  std::uint8_t velocity = 0;
  std::uint8_t channel = 0;
};

// The channels that no track of a file is written on, lowest first.
class SpareChannels {
 public:
  // `used[c]` tells whether some track is written on channel c.
  explicit SpareChannels(const std::vector<bool>& used);
  // The lowest spare channel not yet taken, now taken.
  std::optional<std::uint8_t> take();

 private:
  std::vector<std::uint8_t> free_;
  std::size_t next_ = 0;
};

// Orders the notes of one track as they are written (by note-on tick, key,
// then note-off tick; stable) and gives each its channel: `channel` for all
// of them, but for the notes that would be paired with the wrong note-off
// there (see above).
void assign_channels(std::vector<LaneNote>& notes, std::uint8_t channel, bool drum, SpareChannels& spare);

}  // namespace tonvel_interop::midi

#pragma once
// The events of one track of a written MIDI file, and their chunk: events
// are collected in any order and sorted once when the chunk is made.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_interop::midi {

// At one tick a note-off comes first (a note may end where the next of its
// key begins), then meta events, then note-ons.
enum class EvOrder : std::uint8_t { NoteOff = 0, Meta = 1, NoteOn = 2 };

struct Ev {
  // The event without its delta time. Channel messages fit the string's
  // inline buffer, so they allocate nothing.
  std::string bytes;
  std::uint32_t tick = 0;
  EvOrder order = EvOrder::Meta;
};

// Seven bits per byte, most significant group first, the high bit set on
// all bytes but the last: one to five bytes.
void append_vlq(std::string& out, std::uint32_t value);

// 0xFF, the type, the data length as a variable-length quantity, the data.
std::string meta(std::uint8_t type, std::string_view data);

// Sorts the events by tick, then order (stable: ties keep their order of
// creation), and appends an MTrk chunk of them with the end-of-track event.
void chunk(std::vector<Ev>& events, std::vector<std::uint8_t>& out);

// The big-endian bytes of a 32-bit number.
void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value);

}  // namespace tonvel_interop::midi

/*
 * Encodes a track's events as an MTrk chunk. meta builds each meta event, append_vlq writes
 * lengths and delta times, and chunk sorts the events, chains the deltas and closes the chunk with
 * End of Track.
 */
#include "midi/events.hpp"

#include <algorithm>
#include <limits>

#include "midi/meta_type.hpp"

namespace tonvel_interop::midi {

void append_vlq(std::string& out, std::uint32_t value) {
  char groups[5];
  int n = 0;
  // Groups are gathered least significant first, then written in reverse: 200 gives groups 0x48
  // and 0x01, written as 0x81 0x48.
  do {
    groups[n++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out += static_cast<char>(groups[--n] | 0x80);
  out += groups[0];
}

std::string meta(std::uint8_t type, std::string_view data) {
  std::string out{'\xFF', static_cast<char>(type)};
  // Data longer than 4 GiB cannot be described; such texts do not occur.
  append_vlq(out, static_cast<std::uint32_t>(
                      std::min<std::size_t>(data.size(), std::numeric_limits<std::uint32_t>::max())));
  out.append(data.substr(0, std::numeric_limits<std::uint32_t>::max()));
  return out;
}

void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void chunk(std::vector<Ev>& events, std::vector<std::uint8_t>& out) {
  std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body;
  std::uint32_t previous = 0;
  for (const Ev& e : events) {
    // After the sort, ticks never decrease, so each delta is the non-negative gap from the
    // previous event.
    append_vlq(body, e.tick - previous);
    body += e.bytes;
    previous = e.tick;
  }
  // End of Track follows the last event with a delta of 0.
  append_vlq(body, 0);
  body += meta(meta_type::kEndOfTrack, {});
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  // The length field is four bytes, so it is capped at the 32-bit maximum.
  append_u32(out, static_cast<std::uint32_t>(
                      std::min<std::size_t>(body.size(), std::numeric_limits<std::uint32_t>::max())));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace tonvel_interop::midi

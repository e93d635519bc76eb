#pragma once
// Hand-made Standard MIDI File bytes for the reader's tests: a header, chunks
// and events written out byte by byte, so each test shows exactly what the
// file holds.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_interop::midi::test {

using Bytes = std::vector<std::uint8_t>;

inline void put(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

inline void put_u32(Bytes& out, std::uint32_t v) {
  put(out, {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
            static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)});
}

inline void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// A chunk with the given id and body; `length` overrides the true length.
inline Bytes chunk_bytes(std::string_view id, const Bytes& body, long long length = -1) {
  Bytes out;
  put_text(out, id);
  put_u32(out, length < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(length));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes header(int format, int tracks, int division) {
  Bytes body;
  put(body, {format >> 8, format & 0xFF, tracks >> 8, tracks & 0xFF, division >> 8, division & 0xFF});
  return chunk_bytes("MThd", body);
}

// A header and MTrk chunks of the given bodies.
inline Bytes smf(int format, int division, std::initializer_list<Bytes> bodies) {
  Bytes out = header(format, static_cast<int>(bodies.size()), division);
  for (const Bytes& b : bodies) {
    const Bytes c = chunk_bytes("MTrk", b);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A meta event at delta 0 (lengths below 128).
inline Bytes meta_event(int type, std::string_view data) {
  Bytes out;
  put(out, {0x00, 0xFF, type, static_cast<int>(data.size())});
  put_text(out, data);
  return out;
}

}  // namespace tonvel_interop::midi::test

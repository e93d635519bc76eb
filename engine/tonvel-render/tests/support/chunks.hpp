/*
 * Builds byte images of RIFF/WAVE and IFF FORM files for tests. put writes an integer in either
 * byte order, and le, be, cat and tag turn values and ids into joinable byte vectors. chunk wraps
 * a body in an id, a size field and a pad byte. riff and form wrap a list of chunks in a
 * container, and wav_fmt and aiff_comm build the format bodies those chunks carry.
 */
#pragma once
// RIFF and IFF chunk builders for the readers' tests.

#include <cstdint>
#include <string>
#include <vector>

namespace tonvel_render::testing {

using Bytes = std::vector<uint8_t>;

inline void put(Bytes& out, uint64_t v, unsigned bytes, bool big_endian) {
  for (unsigned i = 0; i < bytes; ++i) {
    // Big endian writes the most significant byte first: with 4 bytes, i = 0 takes shift 24.
    // Little endian starts at shift 0.
    const unsigned shift = 8 * (big_endian ? bytes - 1 - i : i);
    out.push_back(static_cast<uint8_t>(v >> shift));
  }
}

inline Bytes le(uint64_t v, unsigned bytes) {
  Bytes out;
  put(out, v, bytes, false);
  return out;
}

inline Bytes be(uint64_t v, unsigned bytes) {
  Bytes out;
  put(out, v, bytes, true);
  return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes tag(const std::string& t) { return Bytes(t.begin(), t.end()); }

// A chunk with its size field (`size` overrides the body's length) and the
// pad byte of an odd body.
inline Bytes chunk(const std::string& id, const Bytes& body, bool big_endian,
                   int64_t size = -1) {
  Bytes out = tag(id);
  // A negative size means the body's real length is used. The pad byte is never counted in the
  // size.
  put(out, size < 0 ? body.size() : static_cast<uint64_t>(size), 4, big_endian);
  out.insert(out.end(), body.begin(), body.end());
  // The pad keeps the next chunk on an even offset.
  if (body.size() % 2 == 1) out.push_back(0);
  return out;
}

inline Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body = tag("WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  // The size counts "WAVE" and the chunks, but not the RIFF tag or the size field itself.
  return cat({tag("RIFF"), le(body.size(), 4), body});
}

inline Bytes form(const std::string& type, const std::vector<Bytes>& chunks) {
  Bytes body = tag(type);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return cat({tag("FORM"), be(body.size(), 4), body});
}

// A plain WAV fmt body.
inline Bytes wav_fmt(uint16_t tag_value, uint16_t channels, uint32_t rate, uint16_t bits,
                     int block_align = -1) {
  // Integer division truncates: 2 channels of 16 bits give an align of 4, and the byte rate is
  // 48000 × 4 = 192000.
  const uint16_t align = block_align < 0 ? static_cast<uint16_t>(channels * (bits / 8))
                                         : static_cast<uint16_t>(block_align);
  return cat({le(tag_value, 2), le(channels, 2), le(rate, 4), le(uint64_t{rate} * align, 4),
              le(align, 2), le(bits, 2)});
}

// An AIFF COMM body with an integer rate in 80-bit form.
inline Bytes aiff_comm(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate) {
  // e becomes the index of the rate's top set bit. For 44100 that is 15, so the exponent is 16398
  // and the shift of 48 puts the leading 1 at bit 63.
  int e = 0;
  while ((uint64_t{rate} >> (e + 1)) != 0) ++e;
  return cat({be(channels, 2), be(frames, 4), be(bits, 2), be(static_cast<uint64_t>(e + 16383), 2),
              be(uint64_t{rate} << (63 - e), 8)});
}

}  // namespace tonvel_render::testing

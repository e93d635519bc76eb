#pragma once
// Fixed-width integers in file headers, little- or big-endian, read from a
// pointer the caller has bounds-checked and appended to a byte vector.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tonvel_render::file {

inline uint64_t load_le(const uint8_t* p, unsigned bytes) {
  uint64_t v = 0;
  for (unsigned i = bytes; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

inline uint64_t load_be(const uint8_t* p, unsigned bytes) {
  uint64_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

inline void store_le(std::vector<uint8_t>& out, uint64_t v, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void store_be(std::vector<uint8_t>& out, uint64_t v, unsigned bytes) {
  for (unsigned i = bytes; i-- > 0;) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A four-character chunk identifier.
inline void store_tag(std::vector<uint8_t>& out, std::string_view tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

inline bool tag_is(const uint8_t* p, std::string_view tag) {
  return std::string_view(reinterpret_cast<const char*>(p), 4) == tag;
}

}  // namespace tonvel_render::file

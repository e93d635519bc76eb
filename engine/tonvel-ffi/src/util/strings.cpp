/*
 * Moves text across the boundary: incoming C strings are accepted only when non-null and valid
 * UTF-8, and outgoing strings are copied into new[] buffers that tonvel_string_free releases.
 */
#include "tonvel_ffi/util/strings.hpp"

#include <algorithm>
#include <cstring>

#include "tonvel_base/utf8.hpp"

namespace tonvel_ffi::util {

std::optional<std::string_view> text_in(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view view(text);
  if (!tonvel_base::valid_utf8(view)) return std::nullopt;
  return view;
}

char* give(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  char* out = new char[text.size() + 1];
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace tonvel_ffi::util

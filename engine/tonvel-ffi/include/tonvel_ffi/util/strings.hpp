#pragma once
// Strings across the flat interface: texts in are checked before use, owned
// strings out are handed over with `give` and come back to
// tonvel_string_free.

#include <optional>
#include <string>
#include <string_view>

namespace tonvel_ffi::util {

// A caller's text argument: nothing for a null pointer or bytes that are not
// valid UTF-8 (both count as missing).
std::optional<std::string_view> text_in(const char* text);

// Hands a string to the caller: every NUL byte removed, a terminating NUL
// appended, ownership transferred. Released by tonvel_string_free.
char* give(std::string text);

}  // namespace tonvel_ffi::util

/*
 * Converts between file paths and file URIs. path_to_uri first repairs invalid UTF-8, then
 * percent-encodes each byte outside the unreserved set in upper-case hex. uri_to_path drops the
 * scheme and a "localhost" host, then decodes well-formed escapes; it gives nothing for a non-file
 * URI or for a decoded path that is not UTF-8.
 */
#include "tonvel_lsp/uri.hpp"

#include "tonvel_base/utf8.hpp"

namespace tonvel_lsp {
namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kLocalhost = "localhost";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// '/' stays literal so separators survive; a space or any byte of a multi-byte character is
// escaped.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '/' || c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string path_to_uri(std::string_view path) {
  const std::string text = tonvel_base::replace_invalid_utf8(path);
  std::string uri(kFileScheme);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      uri.push_back(ch);
    } else {
      uri.push_back('%');
      // A byte 0xC3 gives its high nibble C, then its low nibble 3, so it is written "%C3".
      uri.push_back(kHexDigits[c >> 4]);
      uri.push_back(kHexDigits[c & 0xF]);
    }
  }
  return uri;
}

std::optional<std::string> uri_to_path(std::string_view uri) {
  if (!uri.starts_with(kFileScheme)) return std::nullopt;
  std::string_view rest = uri.substr(kFileScheme.size());
  if (rest.starts_with(kLocalhost)) rest.remove_prefix(kLocalhost.size());
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A '%' without two hex digits after it, as in "%G1", is copied as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  if (!tonvel_base::valid_utf8(path)) return std::nullopt;
  return path;
}

}  // namespace tonvel_lsp

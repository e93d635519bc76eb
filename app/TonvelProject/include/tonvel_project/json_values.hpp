#pragma once
// Typed reading of JSON values (the package's files, and the studio's other
// documents read with nlohmann) and the writer settings of the package's
// files. Whole numbers are checked by hand: an integral float (2.0) counts as
// a whole number when it is exact and in range, anything with a fraction or
// beyond the range does not (a plain get<> would truncate or wrap).

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Include from source files only: it brings in the whole of nlohmann/json.
#include <nlohmann/json.hpp>

namespace tonvel_project::json_values {

using Json = nlohmann::json;

// The document of a file's bytes, or a discarded value when they are not
// exactly one JSON value. The library takes a zero byte for the end of the
// text and ignores what follows; no JSON text holds a raw zero byte, so one
// means bytes after the value, which are refused like any others.
inline Json parse(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return Json(Json::value_t::discarded);
  return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

inline std::optional<std::int64_t> whole_number(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 2^63 is the first double past the range; -2^63 is inside it.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
      return static_cast<std::int64_t>(d);
    }
  }
  return std::nullopt;
}

inline std::optional<double> number(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

// Pretty-printed, keys sorted (the plain json type keeps them sorted), "/"
// unescaped (nlohmann never escapes it); invalid UTF-8 in a text becomes
// U+FFFD rather than failing the write.
inline std::string pretty(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

inline std::string compact(const Json& document) {
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tonvel_project::json_values

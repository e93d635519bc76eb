/*
 * Turns parsed JSON values into C++ booleans, integers, floats, strings and sequences, each reader
 * returning std::expected with a ready message on failure. Every message names what was found
 * through json_found_text, wrapped by invalid_type, invalid_value, invalid_length, missing_field
 * or duplicate_field. The integer readers keep two cases apart: a value of the wrong kind is an
 * invalid type, while a number of the right kind that is out of range is an invalid value. The
 * whole-number readers also accept floats that have no fraction. camel_from_snake rewrites keys,
 * and missing_after reports the first field missing from a record read from an object or an array.
 */
#include "tonvel_base/json_read.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"

namespace tonvel_base {

namespace {

// A text in the escaped form the messages quote it in.
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", u);
        } else {
          out += c;
        }
      }
    }
  }
  out += '"';
  return out;
}

}  // namespace

// Describes the found value for messages. Floats go through expr_number_text, so 2 reads "floating
// point `2.0`". A BigInteger is shown by its source text because it does not fit 64 bits. Arrays
// and objects are named only by kind, with no content.
std::string json_found_text(JsonValue v) {
  const JsonNode& n = v.node();
  switch (n.kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Boolean: return n.boolean ? "boolean `true`" : "boolean `false`";
    case JsonKind::Integer: return fmt::format("integer `{}`", n.integer);
    case JsonKind::Unsigned: return fmt::format("integer `{}`", n.unsigned_integer);
    case JsonKind::Float: return "floating point `" + expr_number_text(n.number) + "`";
    case JsonKind::BigInteger: return fmt::format("integer `{}`", v.text());
    case JsonKind::String: return "string " + debug_quoted(v.text());
    case JsonKind::Array: return "sequence";
    case JsonKind::Object: return "map";
  }
  // Used only for a kind outside the listed cases.
  return "null";
}

std::string invalid_type(JsonValue found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", json_found_text(found), expected);
}

std::string invalid_value(JsonValue found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", json_found_text(found), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

std::string duplicate_field(std::string_view name) {
  return fmt::format("duplicate field `{}`", name);
}

// Integer nodes are returned as they are. An Unsigned node above INT64_MAX, such as
// 9223372036854775808, and any BigInteger are numbers out of range, so they give invalid value,
// not invalid type.
std::expected<std::int64_t, std::string> read_i64(JsonValue v) {
  const JsonNode& n = v.node();
  if (n.kind == JsonKind::Integer) return n.integer;
  if (n.kind == JsonKind::Unsigned) {
    if (n.unsigned_integer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(invalid_value(v, "i64"));
    }
    return static_cast<std::int64_t>(n.unsigned_integer);
  }
  if (n.kind == JsonKind::BigInteger) return std::unexpected(invalid_value(v, "i64"));
  return std::unexpected(invalid_type(v, "i64"));
}

// Integer and BigInteger nodes count as out of range (invalid value). Only an Unsigned node up to
// 4294967295 is read, so 4294967296 is refused as a value and "7" as a type.
std::expected<std::uint32_t, std::string> read_u32(JsonValue v) {
  const JsonNode& n = v.node();
  if (n.kind == JsonKind::Integer || n.kind == JsonKind::BigInteger) {
    return std::unexpected(invalid_value(v, "u32"));
  }
  if (n.kind == JsonKind::Unsigned) {
    if (n.unsigned_integer > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(invalid_value(v, "u32"));
    }
    return static_cast<std::uint32_t>(n.unsigned_integer);
  }
  return std::unexpected(invalid_type(v, "u32"));
}

namespace {

// A whole number written with a fraction or exponent, when it lies in
// [low, high]; nothing for any other value.
std::optional<double> integral_float(JsonValue v, double low, double high) {
  // The negated range test also rejects NaN, since every comparison with NaN is false. For
  // example, 3.0 passes, 3.5 fails the trunc check and 1e300 fails the range.
  if (v.kind() != JsonKind::Float) return std::nullopt;
  const double d = v.node().number;
  if (!(d >= low && d <= high) || d != std::trunc(d)) return std::nullopt;
  return d;
}

}  // namespace

// Kinds other than Float defer to read_i64, so a float such as 5e2 yields 500.
std::expected<std::int64_t, std::string> read_whole_i64(JsonValue v) {
  if (v.kind() != JsonKind::Float) return read_i64(v);
  // 2^63 is the first double past the range; -2^63 is inside it, and the
  // largest double below 2^63 is 2^63 - 1024.
  if (auto d = integral_float(v, -0x1p63, 0x1p63 - 1024.0)) return static_cast<std::int64_t>(*d);
  // Reached by a float with a fraction or out of range, such as 1.5 or 1e19.
  return std::unexpected(invalid_value(v, "i64"));
}

std::expected<std::uint32_t, std::string> read_whole_u32(JsonValue v) {
  if (v.kind() != JsonKind::Float) return read_u32(v);
  // 4294967295.0 is exactly representable, so the upper bound is precise; -0.0 passes the range
  // and converts to 0.
  if (auto d = integral_float(v, 0.0, 4294967295.0)) return static_cast<std::uint32_t>(*d);
  return std::unexpected(invalid_value(v, "u32"));
}

namespace {

// Float and BigInteger nodes both carry a double in number. Integer and Unsigned are converted and
// round above 2^53: 9007199254740993 becomes 9007199254740992.0.
[[nodiscard]] std::expected<double, std::string> read_number(JsonValue v, std::string_view expected) {
  const JsonNode& n = v.node();
  switch (n.kind) {
    case JsonKind::Integer: return static_cast<double>(n.integer);
    case JsonKind::Unsigned: return static_cast<double>(n.unsigned_integer);
    case JsonKind::Float:
    case JsonKind::BigInteger: return n.number;
    default: return std::unexpected(invalid_type(v, expected));
  }
}

}  // namespace

std::expected<double, std::string> read_f64(JsonValue v) { return read_number(v, "f64"); }

std::expected<float, std::string> read_f32(JsonValue v) {
  auto d = read_number(v, "f32");
  if (!d) return std::unexpected(std::move(d.error()));
  // Converting a double beyond the float range is undefined behaviour in
  // C++; round as IEEE does: up to FLT_MAX plus half its ulp (2^103) the
  // nearest float is FLT_MAX, from there on infinity.
  constexpr double kInfinityFrom = static_cast<double>(FLT_MAX) + 0x1p103;
  double x = *d;
  // NaN fails this comparison and reaches the plain cast, which gives a float NaN.
  if (std::fabs(x) > static_cast<double>(FLT_MAX)) {
    float big = std::fabs(x) >= kInfinityFrom ? std::numeric_limits<float>::infinity() : FLT_MAX;
    // The sign is put back after the magnitude is chosen: -3.5e38 gives negative infinity, and a
    // value just past -FLT_MAX gives -FLT_MAX.
    return x < 0 ? -big : big;
  }
  return static_cast<float>(x);
}

std::expected<bool, std::string> read_bool(JsonValue v) {
  if (v.kind() != JsonKind::Boolean) return std::unexpected(invalid_type(v, "a boolean"));
  return v.node().boolean;
}

std::expected<std::string, std::string> read_string(JsonValue v) {
  if (v.kind() != JsonKind::String) return std::unexpected(invalid_type(v, "a string"));
  return std::string(v.text());
}

// Leading and trailing underscores are kept verbatim. A key with no inner underscore is returned
// unchanged, case included. Otherwise each word is lower-cased, and every word after the first
// gets an upper-case initial, with only ASCII letters changing. For example, "_note_start_Time_"
// gives "_" + "note" + "Start" + "Time" + "_".
std::string camel_from_snake(std::string_view key) {
  const std::size_t first = key.find_first_not_of('_');
  // An empty key or one made only of underscores is returned as it is.
  if (first == std::string_view::npos) return std::string(key);
  const std::size_t last = key.find_last_not_of('_');
  const std::string_view body = key.substr(first, last - first + 1);
  if (body.find('_') == std::string_view::npos) return std::string(key);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  std::string out(key.substr(0, first));
  bool first_word = true;
  std::size_t start = 0;
  // The "<=" lets the word after the last underscore be read; afterwards start is body.size() + 1
  // and the loop stops. For example, "a__b" yields the words "a", "" and "b", giving "aB".
  while (start <= body.size()) {
    std::size_t end = body.find('_', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view word = body.substr(start, end - start);
    // Runs of underscores make empty words, which add nothing.
    for (std::size_t i = 0; i < word.size(); ++i) out += (i == 0 && !first_word) ? upper(word[i]) : lower(word[i]);
    if (!word.empty()) first_word = false;
    start = end + 1;
  }
  out += key.substr(last + 1);
  return out;
}

std::expected<JsonChildren, std::string> read_sequence(JsonValue v) {
  if (v.kind() != JsonKind::Array) return std::unexpected(invalid_type(v, "a sequence"));
  return v.children();
}

namespace json_read_detail {

// Gives a message such as "invalid type: sequence, expected struct Note".
std::string not_a_record(JsonValue v, std::string_view name) {
  return invalid_type(v, fmt::format("struct {}", name));
}

// first_missing_index equal to field_count means every field was found. For a struct of 3 fields
// read from [1,2], the index is 2, giving "invalid length 2, expected struct X with 3 elements".
// For one read from four elements, the message is "invalid length 4, expected fewer elements in
// array".
std::string missing_after(std::string_view name, std::size_t field_count,
                          std::string_view first_missing, std::size_t first_missing_index,
                          bool array_form, std::size_t length) {
  if (first_missing_index < field_count) {
    if (array_form) {
      // Elements are taken in field order, so this is the first one missing.
      return invalid_length(first_missing_index,
                            fmt::format("struct {} with {} elements", name, field_count));
    }
    return missing_field(first_missing);
  }
  if (array_form && length > field_count) return invalid_length(length, "fewer elements in array");
  // An empty string means the record is complete.
  return {};
}

}  // namespace json_read_detail

}  // namespace tonvel_base

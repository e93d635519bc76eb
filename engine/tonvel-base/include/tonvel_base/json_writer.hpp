#pragma once
// A streaming JSON writer for the engine's documents: key order is the order
// of the calls, numbers follow the shared number text rules, and nothing is
// held but the bytes written so far, so documents of a million notes need no
// DOM. The pretty layout indents two spaces per level, writes ": " after a
// key, {} and [] when empty, and no final line break. Its indentation stops
// growing at kMaxIndentLevels, so a document's size stays linear in its
// values however deep they nest.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_base {

enum class JsonLayout : std::uint8_t { Compact, Pretty };

// How "/" is written: as it is (the engine's documents), or escaped as "\/"
// for peers whose own writers escape it and which compare bodies byte for
// byte.
enum class JsonSlash : std::uint8_t { Plain, Escaped };

// The deepest level the pretty layout indents further; deeper lines keep its
// 128 spaces. Documents of real data stay far above it (a program's syntax
// tree nests some 40 levels), but a chain of thousands of operators nests
// thousands: indenting each of its lines by its depth would make the text,
// and the time and memory to write it, quadratic in the source's length.
inline constexpr std::size_t kMaxIndentLevels = 64;

class JsonWriter {
 public:
  // Receives the document in pieces, in order.
  using Sink = std::function<void(std::string_view)>;

  // Appends the document to `out`.
  JsonWriter(std::string& out, JsonLayout layout, JsonSlash slash = JsonSlash::Plain);
  // Hands the document to `sink` in chunks of about 64 KiB; call finish()
  // after the last value.
  JsonWriter(Sink sink, JsonLayout layout);
  // The writer may refer to its own buffer: it stays where it was made.
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next member of the current object. Keys outside an object
  // and unbalanced closes are internal faults of the calling writer.
  void key(std::string_view name);

  void string(std::string_view s);
  // A 64-bit float: shortest round-trip text, ".0" on integral values, null
  // when not finite.
  void number(double v);
  // A 32-bit float field: the shortest text that reads back as that float.
  void float32(float v);
  // A 64-bit float in std::to_chars' shortest text, without the ".0" rule
  // (2.5, 1e+15, 1234567890123456); null when not finite.
  void shortest_number(double v);
  void integer(std::int64_t v);
  void unsigned_integer(std::uint64_t v);
  void boolean(bool v);
  void null();

  // Hands what is buffered to the sink (nothing to do without a sink).
  void finish();

 private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void newline_indent(std::size_t depth);
  void maybe_flush();

  std::string own_;
  std::string& out_;
  Sink sink_;
  JsonLayout layout_;
  JsonSlash slash_ = JsonSlash::Plain;
  // Per open object or array: whether it has no member yet.
  std::vector<bool> empty_;
  bool after_key_ = false;
};

// Writes `items` as an array, each element by `one(w, item)`.
template <typename Items, typename One>
void write_array(JsonWriter& w, const Items& items, One&& one) {
  w.begin_array();
  for (const auto& item : items) one(w, item);
  w.end_array();
}

// Writes the value by `one(w, *value)`, or null when there is none.
template <typename T, typename One>
void write_optional(JsonWriter& w, const std::optional<T>& value, One&& one) {
  if (value) {
    one(w, *value);
  } else {
    w.null();
  }
}

// Element writers of plain values, for write_array and write_optional.
inline void write_number(JsonWriter& w, double v) { w.number(v); }
inline void write_string(JsonWriter& w, std::string_view s) { w.string(s); }

}  // namespace tonvel_base

/*
 * Writes JSON as a stream: callers emit scalars, keys and container opens and closes in document
 * order, and the writer adds commas, colons and, in the pretty layout, newlines and indentation.
 * empty_ holds one flag per open container, true until that container gets an element, and
 * after_key_ marks a key that is still waiting for its value. Output goes either to a caller's
 * string or to an internal buffer that is handed to a sink. The sink gets the buffer when a
 * container closes with at least kChunk bytes held, and in finish(), which must run after the last
 * value.
 */
#include "tonvel_base/json_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/number_text.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_base {
namespace {

// The number of buffered bytes at which closing a container passes the buffer to the sink.
constexpr std::size_t kChunk = 64 * 1024;

// Escapes \" \\ \b \f \n \r \t (and "/" when asked); other control
// characters as \u00xx in lower case; every other character raw. A document
// must be valid UTF-8 whatever its texts hold (string literals keep the
// source's bytes), so each byte that is not part of a valid UTF-8 sequence
// is written as U+FFFD.
void append_json_string(std::string& out, std::string_view s, JsonSlash slash) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      // append_repaired copies a valid multi-byte sequence whole, or writes U+FFFD for one bad
      // byte. It returns the bytes consumed, so i moves past the sequence or by 1.
      i += append_repaired(out, s, i);
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '/': out += slash == JsonSlash::Escaped ? "\\/" : "/"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0xF];
        } else {
          out += c;
        }
    }
    ++i;
  }
  out += '"';
}

template <typename Int>
void append_int(std::string& out, Int v) {
  // 24 chars hold any 64-bit value: at most 20 digits plus a sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // The pointer-and-length form: with clang and libstdc++ 12 the iterator
  // pair form copies the whole string on every call.
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

}  // namespace

// In string mode there is no sink, so maybe_flush and finish leave everything in the caller's
// string.
JsonWriter::JsonWriter(std::string& out, JsonLayout layout, JsonSlash slash)
    : out_(out), layout_(layout), slash_(slash) {}

// out_ refers to own_. The spare 4096 bytes above kChunk leave headroom for the output written
// after the buffer crosses the threshold and before the next container close flushes it.
JsonWriter::JsonWriter(Sink sink, JsonLayout layout)
    : out_(own_), sink_(std::move(sink)), layout_(layout) {
  own_.reserve(kChunk + 4096);
}

void JsonWriter::newline_indent(std::size_t depth) {
  if (layout_ == JsonLayout::Compact) return;
  out_ += '\n';
  // Depth is capped at kMaxIndentLevels, so very deep nesting indents no further than twice that
  // many spaces.
  out_.append(2 * std::min(depth, kMaxIndentLevels), ' ');
}

// A value right after a key stays on the key's line. Otherwise a comma precedes any element that
// is not the container's first, and the value starts a new line indented by the number of open
// containers.
void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (empty_.empty()) return;  // the document's top value
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  newline_indent(empty_.size());
}

void JsonWriter::key(std::string_view name) {
  // Only checks that some container is open and that no key is pending; two keys in a row are an
  // internal fault.
  if (empty_.empty() || after_key_) internal_fault("JSON key written outside an object");
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  newline_indent(empty_.size());
  append_json_string(out_, name, slash_);
  out_ += layout_ == JsonLayout::Pretty ? ": " : ":";
  after_key_ = true;
}

// The container counts as a value of its parent before its own empty flag is pushed.
void JsonWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  empty_.push_back(true);
}

void JsonWriter::close(char bracket) {
  if (empty_.empty() || after_key_) internal_fault("JSON object or array closed without a value");
  bool was_empty = empty_.back();
  empty_.pop_back();
  // An empty container closes on the same line as "[]" or "{}"; a filled one closes on its own
  // line at the parent's depth.
  if (!was_empty) newline_indent(empty_.size());
  out_ += bracket;
  // Flushing happens only at container ends, so scalars written between closes build up in the
  // buffer.
  maybe_flush();
}

void JsonWriter::begin_object() { open('{'); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('['); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::string(std::string_view s) {
  before_value();
  append_json_string(out_, s, slash_);
}

void JsonWriter::number(double v) {
  before_value();
  out_ += json_number_text(v);
}

// Uses float's own shortest digits, so 0.1f prints "0.1", not the digits of the widened double.
void JsonWriter::float32(float v) {
  before_value();
  out_ += json_float_text(v);
}

void JsonWriter::shortest_number(double v) {
  before_value();
  // Unlike number(), no ".0" is added: 2.0 prints "2" here and "2.0" through number().
  out_ += std::isfinite(v) ? shortest_number_text(v) : std::string("null");
}

void JsonWriter::integer(std::int64_t v) {
  before_value();
  append_int(out_, v);
}

void JsonWriter::unsigned_integer(std::uint64_t v) {
  before_value();
  append_int(out_, v);
}

void JsonWriter::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::maybe_flush() {
  if (sink_ && out_.size() >= kChunk) finish();
}

// Does nothing in string mode or when the buffer is empty. With a sink, call it last so that a
// tail under kChunk reaches the sink.
void JsonWriter::finish() {
  if (!sink_ || out_.empty()) return;
  sink_(out_);
  out_.clear();
}

}  // namespace tonvel_base

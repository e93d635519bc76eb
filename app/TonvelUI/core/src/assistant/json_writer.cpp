#include "tonvel_ui/core/assistant/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "tonvel_ui/core/utf8_repair.hpp"

namespace tonvel_ui::core {
namespace {

// Integral numbers below this magnitude are written without a fraction or
// exponent; at 1e15 and above a double no longer holds every neighbouring
// integer reliably enough to pass as one.
constexpr double kIntegerTextLimit = 1e15;

constexpr std::string_view kReplacementText = "\xEF\xBF\xBD";

// What the writer does with each byte of a string: copy it, escape it, or
// check the UTF-8 sequence it starts.
enum class ByteClass : unsigned char { Plain, Escaped, Multibyte };

constexpr std::array<ByteClass, 256> byte_classes() {
  std::array<ByteClass, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (c < 0x20 || c == '"' || c == '\\' || c == '/') {
      table[c] = ByteClass::Escaped;
    } else if (c >= 0x80) {
      table[c] = ByteClass::Multibyte;
    } else {
      table[c] = ByteClass::Plain;
    }
  }
  return table;
}

constexpr std::array<ByteClass, 256> kByteClasses = byte_classes();

// About the size of the written text (strings and keys as they are, a few
// bytes for each number and punctuation), so that the text is allocated
// once: a request body runs to megabytes, and growing it step by step
// copies it again at each step and touches fresh memory each time.
std::size_t estimated_size(const JSONValue& v) {
  struct Estimate {
    std::size_t operator()(const JSONValue::Null&) const { return 4; }
    std::size_t operator()(bool) const { return 5; }
    std::size_t operator()(double) const { return 24; }
    std::size_t operator()(const std::string& s) const { return s.size() + 2; }
    std::size_t operator()(const JSONValue::Array& elements) const {
      std::size_t n = 2;
      for (const JSONValue& element : elements) n += estimated_size(element) + 1;
      return n;
    }
    std::size_t operator()(const JSONValue::Object& members) const {
      std::size_t n = 2;
      for (const auto& [key, member] : members) n += key.size() + 4 + estimated_size(member);
      return n;
    }
  };
  return std::visit(Estimate{}, v.storage());
}

class CompactWriter {
 public:
  explicit CompactWriter(std::string& out) : out_(out) {}

  bool value(const JSONValue& v) {
    return std::visit([this](const auto& payload) { return write(payload); }, v.storage());
  }

 private:
  bool write(const JSONValue::Null&) {
    out_.append("null");
    return true;
  }
  bool write(bool b) {
    out_.append(b ? "true" : "false");
    return true;
  }
  bool write(double d) {
    if (!std::isfinite(d)) return false;
    char buffer[32];
    std::to_chars_result r{};
    if (std::fabs(d) < kIntegerTextLimit && d == std::trunc(d)) {
      // -0.0 is integral too and leaves as 0.
      r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(d));
    } else {
      r = std::to_chars(buffer, buffer + sizeof buffer, d);
    }
    out_.append(buffer, r.ptr);
    return true;
  }
  bool write(const std::string& s) {
    string(s);
    return true;
  }
  bool write(const JSONValue::Array& elements) {
    out_.push_back('[');
    bool first = true;
    for (const JSONValue& element : elements) {
      if (!first) out_.push_back(',');
      first = false;
      if (!value(element)) return false;
    }
    out_.push_back(']');
    return true;
  }
  bool write(const JSONValue::Object& members) {
    out_.push_back('{');
    bool first = true;
    for (const auto& [key, member] : members) {
      if (!first) out_.push_back(',');
      first = false;
      string(key);
      out_.push_back(':');
      if (!value(member)) return false;
    }
    out_.push_back('}');
    return true;
  }

  // Copies runs of bytes that need no escape in one append.
  void string(std::string_view s) {
    out_.push_back('"');
    std::size_t run = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
      const auto c = static_cast<unsigned char>(s[pos]);
      const ByteClass kind = kByteClasses[c];
      if (kind == ByteClass::Plain) {
        ++pos;
        continue;
      }
      std::size_t length = 1;
      if (kind == ByteClass::Multibyte) {
        const Utf8Unit unit = utf8_unit(s, pos);
        if (unit.valid) {
          pos += unit.length;
          continue;
        }
        length = unit.length;
      }
      out_.append(s.substr(run, pos - run));
      escape(c, kind);
      pos += length;
      run = pos;
    }
    out_.append(s.substr(run));
    out_.push_back('"');
  }

  // The escape of one byte; an ill-formed sequence becomes U+FFFD.
  void escape(unsigned char c, ByteClass kind) {
    if (kind == ByteClass::Multibyte) {
      out_.append(kReplacementText);
      return;
    }
    switch (c) {
      case '"': out_.append("\\\""); return;
      case '\\': out_.append("\\\\"); return;
      case '/': out_.append("\\/"); return;
      case '\b': out_.append("\\b"); return;
      case '\f': out_.append("\\f"); return;
      case '\n': out_.append("\\n"); return;
      case '\r': out_.append("\\r"); return;
      case '\t': out_.append("\\t"); return;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char unicode[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out_.append(unicode, sizeof unicode);
      }
    }
  }

  std::string& out_;
};

}  // namespace

std::expected<std::string, JSONWriteError> write_json(const JSONValue& value) {
  std::string out;
  const std::size_t estimate = estimated_size(value);
  // Room for the escapes a text usually holds ("/", quotes, line breaks).
  out.reserve(estimate + estimate / 16);
  if (!CompactWriter(out).value(value)) return std::unexpected(JSONWriteError{kJSONWriteErrorText});
  return out;
}

}  // namespace tonvel_ui::core

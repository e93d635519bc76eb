#include "tonvel_ui/core/assistant/json_writer.hpp"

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
    auto flush = [&] {
      out_.append(s.substr(run, pos - run));
    };
    while (pos < s.size()) {
      const auto c = static_cast<unsigned char>(s[pos]);
      if (c >= 0x80) {
        const Utf8Unit unit = utf8_unit(s, pos);
        if (unit.valid) {
          pos += unit.length;
          continue;
        }
        flush();
        out_.append(kReplacementText);
        pos += unit.length;
        run = pos;
        continue;
      }
      const char* escape = escape_of(c);
      if (escape == nullptr && c >= 0x20) {
        ++pos;
        continue;
      }
      flush();
      if (escape != nullptr) {
        out_.append(escape);
      } else {
        static constexpr char kHex[] = "0123456789abcdef";
        const char unicode[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out_.append(unicode, sizeof unicode);
      }
      ++pos;
      run = pos;
    }
    flush();
    out_.push_back('"');
  }

  static const char* escape_of(unsigned char c) {
    switch (c) {
      case '"': return "\\\"";
      case '\\': return "\\\\";
      case '/': return "\\/";
      case '\b': return "\\b";
      case '\f': return "\\f";
      case '\n': return "\\n";
      case '\r': return "\\r";
      case '\t': return "\\t";
      default: return nullptr;
    }
  }

  std::string& out_;
};

}  // namespace

std::expected<std::string, JSONWriteError> write_json(const JSONValue& value) {
  std::string out;
  if (!CompactWriter(out).value(value)) return std::unexpected(JSONWriteError{kJSONWriteErrorText});
  return out;
}

}  // namespace tonvel_ui::core

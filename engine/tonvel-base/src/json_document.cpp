// Parsing a JSON text into a JsonDocument. A scanner made for the common
// case reads the text in one pass straight into the document's value array;
// whatever it is not sure of (a syntax error, a number beyond the double
// range, a text of 4 GiB or more) goes to the JSON library's parser, which
// decides: its verdict and its error messages are the reader's contract, so
// the scanner only ever accepts what the library accepts, with the same
// values.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tonvel_base/json_read.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_base {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_white_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The value of a hexadecimal digit, or -1.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An upper bound of the number of values in a text: every value but the
// root is the first element of its container (one per bracket) or follows
// a comma. Reserving it up front means the value array never moves.
std::size_t value_bound(std::string_view text) {
  std::size_t bound = 1;
  for (char c : text) bound += static_cast<std::size_t>((c == ',') | (c == '[') | (c == '{'));
  return bound;
}

// The refusal of bytes after the root value, at the byte `at`, in the
// words and position format of the library's own syntax errors.
std::string bytes_after_value(std::string_view text, std::size_t at) {
  const std::size_t line_start = text.rfind('\n', at);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
  const std::size_t column = line_start == std::string_view::npos ? at + 1 : at - line_start;
  return fmt::format("parse error at line {}, column {}: syntax error while parsing value - "
                     "unexpected zero byte; expected end of input",
                     line, column);
}

}  // namespace

// The scanner. The source text ends in the terminating zero of its string,
// which no rule accepts, so the scanner never checks for the end of the text
// in the middle of a token.
class JsonScanner {
 public:
  explicit JsonScanner(JsonDocument& doc)
      : nodes_(doc.nodes_),
        pool_(doc.pool_),
        big_integers_(doc.big_integers_),
        base_(doc.source_.c_str()),
        end_(base_ + doc.source_.size()),
        p_(base_) {
    nodes_.reserve(value_bound(doc.source_));
  }

  // True when the text is one JSON value, now in the document; false when
  // the library parser must decide.
  bool scan() {
    if (!skip_byte_order_mark()) return false;
    for (;;) {
      skip_white_space();
      if (in_object_) {
        if (*p_ != '"' || !scan_string(key_, true)) return false;
        skip_white_space();
        if (*p_ != ':') return false;
        ++p_;
        skip_white_space();
      }
      const Step step = scan_value();
      if (step == Step::Refused) return false;
      if (step == Step::Opened) continue;
      // Close the containers that end here, then step to the next element.
      for (;;) {
        skip_white_space();
        // Nothing may follow the root: a zero byte before the text's end
        // is left to the library's path, which refuses it.
        if (open_ == JsonNode::kNone) return p_ == end_;
        if (*p_ == ',') {
          ++p_;
          break;
        }
        if (*p_ != (in_object_ ? '}' : ']')) return false;
        ++p_;
        close();
      }
    }
  }

 private:
  enum class Step { Done, Opened, Refused };

  // A range of the source text or of the pool.
  struct Text {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool pooled = false;
  };

  // The library skips a UTF-8 byte order mark at the start.
  bool skip_byte_order_mark() {
    if (static_cast<unsigned char>(p_[0]) != 0xEF) return true;
    if (static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF) return false;
    p_ += 3;
    return true;
  }

  void skip_white_space() {
    while (is_white_space(*p_)) ++p_;
  }

  // One value, appended with the pending key when it is an object member.
  [[nodiscard]] Step scan_value() {
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    JsonNode& n = nodes_.emplace_back();
    if (open_ != JsonNode::kNone) {
      ++nodes_[open_].subtree.size;
      if (in_object_) {
        n.key_offset = key_.offset;
        n.key_place = key_.pooled ? JsonKeyPlace::Pool : JsonKeyPlace::Source;
      }
    }
    switch (*p_) {
      case '{': return open(n, index, JsonKind::Object, '}');
      case '[': return open(n, index, JsonKind::Array, ']');
      case '"': {
        Text text;
        if (!scan_string(text, false)) return Step::Refused;
        n.kind = JsonKind::String;
        n.text = {text.offset, text.size};
        n.text_pooled = text.pooled;
        return Step::Done;
      }
      case 't': return literal(n, "true", JsonKind::Boolean, true);
      case 'f': return literal(n, "false", JsonKind::Boolean, false);
      case 'n': return literal(n, "null", JsonKind::Null, false);
      default: return scan_number(n, index);
    }
  }

  // An array or object; an empty one is closed at once.
  [[nodiscard]] Step open(JsonNode& n, std::uint32_t index, JsonKind kind, char closing) {
    n.kind = kind;
    n.subtree = {0, index + 1};
    ++p_;
    stack_.push_back(open_);
    open_ = index;
    in_object_ = kind == JsonKind::Object;
    skip_white_space();
    if (*p_ != closing) return Step::Opened;
    ++p_;
    close();
    return Step::Done;
  }

  void close() {
    nodes_[open_].subtree.end = static_cast<std::uint32_t>(nodes_.size());
    open_ = stack_.back();
    stack_.pop_back();
    in_object_ = open_ != JsonNode::kNone && nodes_[open_].kind == JsonKind::Object;
  }

  [[nodiscard]] Step literal(JsonNode& n, const char* word, JsonKind kind, bool boolean) {
    // Compared one byte at a time: a mismatch (at the latest the text's
    // terminating zero) stops before the end.
    for (const char* w = word; *w != '\0'; ++w, ++p_) {
      if (*p_ != *w) return Step::Refused;
    }
    n.kind = kind;
    n.boolean = boolean;
    return Step::Done;
  }

  // A number as the library reads it: an integer that fits 64 bits (signed
  // when negative, -0 being 0) is exact; any other number is the nearest
  // double, correctly rounded by from_chars as by the library's strtod, and
  // an integer beyond 64 bits keeps its text.
  [[nodiscard]] Step scan_number(JsonNode& n, std::uint32_t index) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    std::uint64_t magnitude = 0;
    bool too_big = false;
    if (*p_ == '0') {
      ++p_;
    } else if (is_digit(*p_)) {
      for (; is_digit(*p_); ++p_) {
        too_big |= __builtin_mul_overflow(magnitude, 10u, &magnitude);
        too_big |= __builtin_add_overflow(magnitude, static_cast<unsigned>(*p_ - '0'), &magnitude);
      }
    } else {
      return Step::Refused;
    }
    bool fraction_or_exponent = false;
    if (*p_ == '.') {
      ++p_;
      if (!is_digit(*p_)) return Step::Refused;
      while (is_digit(*p_)) ++p_;
      fraction_or_exponent = true;
    }
    if (*p_ == 'e' || *p_ == 'E') {
      ++p_;
      if (*p_ == '+' || *p_ == '-') ++p_;
      if (!is_digit(*p_)) return Step::Refused;
      while (is_digit(*p_)) ++p_;
      fraction_or_exponent = true;
    }
    constexpr std::uint64_t kInt64Magnitude = std::uint64_t{1} << 63;
    if (!fraction_or_exponent && !too_big) {
      if (!negative || magnitude == 0) {
        n.kind = JsonKind::Unsigned;
        n.unsigned_integer = magnitude;
        return Step::Done;
      }
      if (magnitude <= kInt64Magnitude) {
        n.kind = JsonKind::Integer;
        n.integer = static_cast<std::int64_t>(0 - magnitude);
        return Step::Done;
      }
    }
    // Beyond the double range (or so small it is zero) from_chars fails;
    // the library decides those.
    const auto [end, error] = std::from_chars(start, p_, n.number);
    if (error != std::errc{} || end != p_) return Step::Refused;
    if (fraction_or_exponent) {
      n.kind = JsonKind::Float;
    } else {
      n.kind = JsonKind::BigInteger;
      big_integers_.push_back(
          {index, {static_cast<std::uint32_t>(start - base_), static_cast<std::uint32_t>(p_ - start)}, false});
    }
    return Step::Done;
  }

  // A string, at its opening quote. Text without escapes stays a range of
  // the source; from the first escape on, the string is rewritten into the
  // pool (after its length, for a key). Bytes must form valid UTF-8 and
  // control characters be escaped.
  bool scan_string(Text& text, bool key) {
    const char* start = ++p_;
    // Source bytes from here on are not yet in the pool.
    const char* copied = start;
    text.pooled = false;
    for (;;) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
        ++p_;
      } else if (c == '"') {
        break;
      } else if (c >= 0x80) {
        const Decoded d = decode_utf8(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
        if (!d.valid) return false;
        p_ += d.length;
      } else if (c == '\\') {
        if (!text.pooled) {
          text.pooled = true;
          text.offset = static_cast<std::uint32_t>(pool_.size());
          if (key) pool_.append(sizeof(std::uint32_t), '\0');
        }
        pool_.append(copied, p_);
        if (!unescape()) return false;
        copied = p_;
      } else {
        return false;
      }
    }
    if (text.pooled) {
      pool_.append(copied, p_);
      text.size = static_cast<std::uint32_t>(pool_.size() - text.offset);
      if (key) {
        text.size -= sizeof(std::uint32_t);
        std::memcpy(pool_.data() + text.offset, &text.size, sizeof text.size);
      }
    } else {
      text.offset = static_cast<std::uint32_t>(start - base_);
      text.size = static_cast<std::uint32_t>(p_ - start);
    }
    ++p_;
    return true;
  }

  // One escape, at its backslash, appended to the pool.
  bool unescape() {
    const char e = p_[1];
    char plain = 0;
    switch (e) {
      case '"':
      case '\\':
      case '/': plain = e; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': return unescape_code_point();
      default: return false;
    }
    pool_ += plain;
    p_ += 2;
    return true;
  }

  // \uXXXX, or a surrogate pair of two.
  bool unescape_code_point() {
    int code = code_unit();
    if (code < 0) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (p_[0] != '\\' || p_[1] != 'u') return false;
      const int low = code_unit();
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = ((code - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    append_utf8(pool_, static_cast<char32_t>(code));
    return true;
  }

  // The four hex digits after a "\u" at p_, which moves past them; -1 when
  // they are not four hex digits.
  int code_unit() {
    int code = 0;
    for (int i = 2; i < 6; ++i) {
      const int digit = hex_digit(p_[i]);
      if (digit < 0) return -1;
      code = code * 16 + digit;
    }
    p_ += 6;
    return code;
  }

  std::vector<JsonNode>& nodes_;
  std::string& pool_;
  std::vector<JsonDocument::BigIntegerText>& big_integers_;
  const char* const base_;
  const char* const end_;
  const char* p_;
  // The innermost open container and the ones around it.
  std::uint32_t open_ = JsonNode::kNone;
  bool in_object_ = false;
  std::vector<std::uint32_t> stack_;
  // The key just read, waiting for its value.
  Text key_;
};

// Builds the document from the library parser's events, every text in the
// pool. Containers under construction sit on an explicit stack, so nesting
// depth costs no recursion.
class JsonTreeBuilder {
 public:
  using json = nlohmann::json;
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  explicit JsonTreeBuilder(JsonDocument& doc)
      : nodes_(doc.nodes_), pool_(doc.pool_), big_integers_(doc.big_integers_) {}

  bool null() { return add(JsonNode{}); }
  // Values are small plain records; `add` takes them by value.
  bool boolean(bool v) {
    JsonNode n;
    n.kind = JsonKind::Boolean;
    n.boolean = v;
    return add(n);
  }
  bool number_integer(number_integer_t v) {
    JsonNode n;
    if (v < 0) {
      n.kind = JsonKind::Integer;
      n.integer = v;
    } else {
      n.kind = JsonKind::Unsigned;
      n.unsigned_integer = static_cast<std::uint64_t>(v);
    }
    return add(n);
  }
  bool number_unsigned(number_unsigned_t v) {
    JsonNode n;
    n.kind = JsonKind::Unsigned;
    n.unsigned_integer = v;
    return add(n);
  }
  bool number_float(number_float_t v, const string_t& text) {
    JsonNode n;
    n.kind = JsonKind::Float;
    n.number = v;
    // The parser hands integers beyond 64 bits over as floats; they stay
    // integers, so that readers can name them as written.
    if (text.find_first_of(".eE") == string_t::npos) {
      n.kind = JsonKind::BigInteger;
      JsonNode::Span span{};
      if (!to_pool(text, span, false)) return false;
      big_integers_.push_back({static_cast<std::uint32_t>(nodes_.size()), span, true});
    }
    return add(n);
  }
  bool string(string_t& v) {
    JsonNode n;
    n.kind = JsonKind::String;
    n.text_pooled = true;
    if (!to_pool(v, n.text, false)) return false;
    return add(n);
  }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return open(JsonKind::Object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonKind::Array); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    JsonNode::Span span{};
    if (!to_pool(k, span, true)) return false;
    key_offset_ = span.offset;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    std::string what = ex.what();
    auto close_bracket = what.find("] ");
    error_ = close_bracket == std::string::npos ? what : what.substr(close_bracket + 2);
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // Texts and keys are ranges of 32-bit offsets into the pool; a key comes
  // after its length.
  bool to_pool(const std::string& s, JsonNode::Span& span, bool key) {
    const std::size_t header = key ? sizeof(std::uint32_t) : 0;
    if (s.size() + header >= JsonNode::kNone - pool_.size()) {
      error_ = "the document's texts are too long";
      return false;
    }
    span.offset = static_cast<std::uint32_t>(pool_.size());
    span.size = static_cast<std::uint32_t>(s.size());
    if (key) pool_.append(reinterpret_cast<const char*>(&span.size), header);
    pool_ += s;
    return true;
  }

  bool add(JsonNode n) {
    if (nodes_.size() >= JsonNode::kNone) {
      error_ = "the document has too many values";
      return false;
    }
    if (!stack_.empty()) {
      JsonNode& parent = nodes_[stack_.back()];
      if (parent.kind == JsonKind::Object) {
        n.key_offset = key_offset_;
        n.key_place = JsonKeyPlace::Pool;
      }
      ++parent.subtree.size;
    }
    nodes_.push_back(n);
    return true;
  }
  bool open(JsonKind kind) {
    JsonNode n;
    n.kind = kind;
    n.subtree = {0, 0};
    if (!add(n)) return false;
    stack_.push_back(static_cast<std::uint32_t>(nodes_.size() - 1));
    return true;
  }
  bool close() {
    nodes_[stack_.back()].subtree.end = static_cast<std::uint32_t>(nodes_.size());
    stack_.pop_back();
    return true;
  }

  std::vector<JsonNode>& nodes_;
  std::string& pool_;
  std::vector<JsonDocument::BigIntegerText>& big_integers_;
  std::vector<std::uint32_t> stack_;
  // The key just read (its offset in the pool), waiting for its value.
  std::uint32_t key_offset_ = 0;
  std::string error_;
};

std::string_view JsonDocument::big_integer_text(std::uint32_t index) const {
  auto it = std::lower_bound(big_integers_.begin(), big_integers_.end(), index,
                             [](const BigIntegerText& b, std::uint32_t i) { return b.index < i; });
  if (it == big_integers_.end() || it->index != index) return {};
  return std::string_view(texts(it->pooled).data() + it->text.offset, it->text.size);
}

std::expected<JsonDocument, std::string> JsonDocument::parse(std::string_view text) {
  return parse(std::string(text));
}

std::expected<JsonDocument, std::string> JsonDocument::parse(std::string&& text) {
  JsonDocument doc;
  doc.source_ = std::move(text);
  // Below 4 GiB every range and every value count fits the nodes' 32 bits.
  if (doc.source_.size() < JsonNode::kNone) {
    if (JsonScanner(doc).scan()) return doc;
    doc.nodes_.clear();
    doc.pool_.clear();
    doc.big_integers_.clear();
  }
  JsonTreeBuilder builder(doc);
  bool ok = nlohmann::json::sax_parse(doc.source_.begin(), doc.source_.end(), &builder,
                                      nlohmann::json::input_format_t::json, true);
  if (!ok) {
    return std::unexpected(builder.error().empty() ? std::string("invalid JSON") : builder.error());
  }
  // The library takes a zero byte for the end of the text and ignores what
  // follows it. No JSON text holds a raw zero byte (inside a string it must
  // be escaped), so one in a text the library accepted follows the value.
  if (const std::size_t zero = doc.source_.find('\0'); zero != std::string::npos) {
    return std::unexpected(bytes_after_value(doc.source_, zero));
  }
  return doc;
}

}  // namespace tonvel_base

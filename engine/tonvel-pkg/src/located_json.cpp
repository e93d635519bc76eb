/*
 * Parses JSON text by recursive descent into Value trees, recording where each value ends and
 * where each member's key ends so later errors can point at them. Reader walks the text once, with
 * pos_ as the byte offset and here_ as the line and column of the last consumed character. Every
 * step goes through advance, which keeps the two in step. The free functions build on parsed
 * values: at formats a position, found_text and invalid_type describe what was found, and
 * members_of picks named keys from an object, refusing repeats and reporting missing required
 * ones.
 */
#include "located_json.hpp"

#include <fmt/format.h>

#include "tonvel_base/utf8.hpp"

namespace tonvel_pkg::json {
namespace {

// Package files nest a few levels; a deeper document is refused rather than
// risking the stack on a hostile file.
constexpr std::size_t kMaxDepth = 128;

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  [[nodiscard]] std::expected<Value, std::string> document() {
    skip_space();
    std::expected<Value, std::string> v = value(0);
    if (!v) return v;
    skip_space();
    // Anything other than whitespace after the first value is refused, so "{} x" fails at the x.
    if (pos_ != text_.size()) return fail("trailing characters");
    return v;
  }

 private:
  std::unexpected<std::string> fail(std::string_view message) const {
    // At end of input the error points at the last consumed character; otherwise it points at the
    // character that stopped the parse.
    return std::unexpected(at(message, pos_ < text_.size() ? next_position() : here_));
  }

  // The position of the character at pos_ (for errors about it).
  Position next_position() const {
    Position p = here_;
    if (text_[pos_] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
    return p;
  }

  void advance() {
    // Columns count characters, not bytes: UTF-8 continuation bytes leave the column alone, so a
    // two-byte é moves it by one. A newline resets the column to 0, so the next line's first
    // character is column 1.
    unsigned char c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '\n') {
      ++here_.line;
      here_.column = 0;
    } else if (!tonvel_base::is_continuation_byte(c)) {
      ++here_.column;
    }
  }

  void skip_space() {
    // Only the four JSON whitespace characters are skipped.
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      advance();
    }
  }

  bool eat(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      advance();
      return true;
    }
    return false;
  }

  [[nodiscard]] std::expected<Value, std::string> value(std::size_t depth) {
    // The top value has depth 0 and each container adds one, so containers at depths 0 to 128 are
    // accepted and any value at depth 129 is refused.
    if (depth > kMaxDepth) return fail("recursion limit exceeded");
    if (pos_ >= text_.size()) return fail("EOF while parsing a value");
    Value v;
    char c = text_[pos_];
    if (c == '{') {
      advance();
      v.kind = Value::Kind::Object;
      skip_space();
      if (!eat('}')) {
        for (;;) {
          skip_space();
          if (pos_ >= text_.size() || text_[pos_] != '"') return fail("key must be a string");
          std::expected<std::string, std::string> key = string();
          if (!key) return std::unexpected(key.error());
          // Taken before the colon and the spaces, so it is the key's closing quote; members_of
          // reports duplicates there.
          Position key_end = here_;
          skip_space();
          if (!eat(':')) return fail("expected `:`");
          skip_space();
          std::expected<Value, std::string> member = value(depth + 1);
          if (!member) return member;
          // Set after the call returns, because value() builds a fresh Value that knows nothing of
          // its key.
          member->key_end = key_end;
          // Repeated keys are all kept, in document order; whether to refuse them is left to
          // members_of and to the readers.
          v.members.emplace_back(std::move(*key), std::move(*member));
          skip_space();
          if (eat('}')) break;
          if (!eat(',')) return fail("expected `,` or `}`");
        }
      }
    } else if (c == '[') {
      advance();
      v.kind = Value::Kind::Array;
      skip_space();
      if (!eat(']')) {
        for (;;) {
          skip_space();
          std::expected<Value, std::string> element = value(depth + 1);
          if (!element) return element;
          v.elements.push_back(std::move(*element));
          skip_space();
          if (eat(']')) break;
          if (!eat(',')) return fail("expected `,` or `]`");
        }
      }
    } else if (c == '"') {
      v.kind = Value::Kind::String;
      std::expected<std::string, std::string> s = string();
      if (!s) return std::unexpected(s.error());
      v.text = std::move(*s);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      v.kind = Value::Kind::Number;
      std::expected<void, std::string> n = number(v.number);
      if (!n) return std::unexpected(n.error());
    } else if (!literal(v)) {
      return fail("expected value");
    }
    // For a container, here_ is now its closing bracket; for a scalar, its last character.
    v.end = here_;
    return v;
  }

  bool literal(Value& v) {
    struct Word {
      std::string_view text;
      Value::Kind kind;
      bool boolean;
    };
    static constexpr Word kWords[] = {{"null", Value::Kind::Null, false},
                                      {"true", Value::Kind::Boolean, true},
                                      {"false", Value::Kind::Boolean, false}};
    for (const Word& w : kWords) {
      // Only a prefix match, so "nullx" reads null and the x fails afterwards as a trailing
      // character or a missing separator.
      if (text_.substr(pos_).starts_with(w.text)) {
        for (std::size_t i = 0; i < w.text.size(); ++i) advance();
        v.kind = w.kind;
        v.boolean = w.boolean;
        return true;
      }
    }
    return false;
  }

  // Checks the number's shape and keeps the text as written; nothing is converted here. Leading
  // zeros pass, since "01" is simply two digits. "-12.5e+3" is stored exactly as written.
  [[nodiscard]] std::expected<void, std::string> number(std::string& out) {
    std::size_t start = pos_;
    auto digits = [&] {
      std::size_t n = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        advance();
        ++n;
      }
      return n;
    };
    eat('-');
    if (digits() == 0) return fail("invalid number");
    // A dot must be followed by a digit, so "1." fails. Without a dot, the second digits() call is
    // skipped by short-circuiting.
    if (eat('.') && digits() == 0) return fail("invalid number");
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      advance();
      // At most one sign after the exponent mark; "1e" with no digits fails below.
      if (!eat('+')) eat('-');
      if (digits() == 0) return fail("invalid number");
    }
    out = std::string(text_.substr(start, pos_ - start));
    return {};
  }

  [[nodiscard]] std::expected<std::uint32_t, std::string> hex4() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) return fail("EOF while parsing a string");
      char c = text_[pos_];
      std::uint32_t d;
      if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
      else return fail("invalid escape");
      advance();
      // Most significant digit first: "0041" gives 65.
      v = v * 16 + d;
    }
    return v;
  }

  [[nodiscard]] std::expected<std::string, std::string> string() {
    advance();  // the opening quote
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) return fail("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        advance();
        return out;
      }
      if (c < 0x20) return fail("control character found while parsing a string");
      if (c == '\\') {
        advance();
        if (pos_ >= text_.size()) return fail("EOF while parsing a string");
        char e = text_[pos_];
        static constexpr std::string_view kFrom = "\"\\/bfnrt";
        static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
        // Each escape letter maps to the character at the same index in kTo, so \n becomes a
        // newline byte.
        if (std::size_t i = kFrom.find(e); i != std::string_view::npos) {
          out += kTo[i];
          advance();
          continue;
        }
        if (e != 'u') return fail("invalid escape");
        advance();
        std::expected<std::uint32_t, std::string> cp = hex4();
        if (!cp) return std::unexpected(cp.error());
        std::uint32_t value = *cp;
        if (value >= 0xD800 && value <= 0xDBFF && text_.substr(pos_).starts_with("\\u")) {
          advance();
          advance();
          std::expected<std::uint32_t, std::string> low = hex4();
          if (!low) return std::unexpected(low.error());
          if (*low < 0xDC00 || *low > 0xDFFF) return fail("invalid unicode code point");
          // Combines the pair: D83D with DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          value = 0x10000 + ((value - 0xD800) << 10) + (*low - 0xDC00);
        }
        if (!tonvel_base::is_scalar_value(value)) return fail("invalid unicode code point");
        tonvel_base::append_utf8(out, value);
        continue;
      }
      // Raw bytes are checked one UTF-8 character at a time and copied unchanged. advance runs
      // once per byte, but the column still grows by one per character.
      tonvel_base::Decoded d = tonvel_base::decode_utf8(text_, pos_);
      if (!d.valid) return fail("invalid UTF-8 in a string");
      out.append(text_.substr(pos_, d.length));
      for (std::uint32_t i = 0; i < d.length; ++i) advance();
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // The position of the last character consumed.
  Position here_;
};

}  // namespace

// A fresh Reader for each call, so no position state carries over between documents.
std::expected<Value, std::string> parse(std::string_view text) { return Reader(text).document(); }

std::string at(std::string_view message, Position p) {
  return fmt::format("{} at line {} column {}", message, p.line, p.column);
}

std::string found_text(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Boolean: return fmt::format("boolean `{}`", v.boolean);
    case Value::Kind::Number: return fmt::format("number `{}`", v.number);
    case Value::Kind::String: return fmt::format("string \"{}\"", v.text);
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  // Reached only for a kind value outside the enum.
  return "null";
}

std::unexpected<std::string> invalid_type(const Value& v, std::string_view expected) {
  // Placed at the value's end, so for a container the message names its closing bracket.
  return std::unexpected(at(fmt::format("invalid type: {}, expected {}", found_text(v), expected), v.end));
}

std::expected<std::string, std::string> read_text(const Value& v) {
  if (v.kind != Value::Kind::String) return invalid_type(v, "a string");
  return v.text;
}

std::expected<std::vector<const Value*>, std::string> members_of(const Value& object, std::span<const Key> keys) {
  // A slot stays null for an absent key. Callers index the result by the key's position in keys.
  std::vector<const Value*> found(keys.size(), nullptr);
  for (const auto& [name, v] : object.members) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (keys[k].name != name) continue;
      // Only keys listed in keys are checked for repeats; a repeated unlisted key passes.
      if (found[k] != nullptr) return std::unexpected(at(fmt::format("duplicate field `{}`", name), v.key_end));
      found[k] = &v;
    }
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (keys[k].required && found[k] == nullptr) {
      // Reported at the object's closing brace.
      return std::unexpected(at(fmt::format("missing field `{}`", keys[k].name), object.end));
    }
  }
  return found;
}

}  // namespace tonvel_pkg::json

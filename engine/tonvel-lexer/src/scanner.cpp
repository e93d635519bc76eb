#include "tonvel_lexer/scanner.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "escape.hpp"
#include "suffix_table.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_lexer {

namespace {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Span;

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Identifiers, unit words and the byte that ends a note literal use only ASCII.
constexpr bool is_word_byte(unsigned char c) { return is_letter(c) || is_digit(c) || c == '_'; }
constexpr bool is_hex_digit(unsigned char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr uint32_t hex_value(unsigned char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

constexpr std::string_view kUnknownUnitHelp =
    "units are bpm, Hz, kHz, dB, ms, s, st, cents, %, bars, beats, deg; put a space before an "
    "identifier";
constexpr std::string_view kInvalidUnicodeEscapeHelp =
    "write \\u{1F3B5} with 1 to 6 hexadecimal digits";
constexpr std::string_view kUnknownEscapeHelp = "valid escapes are \\n \\t \\\" \\\\ \\u{HEX}";

// Hexadecimal digits allowed in a \u{...} escape: six reach U+10FFFF. The
// scan reads one more so that a seventh digit is seen and refused.
constexpr size_t kMaxEscapeDigits = 6;

// Decimal text (digits and one point, no sign or exponent) to the nearest
// double. std::from_chars reports out-of-range both for overflow and for some
// results deep in the subnormal range, and leaves the value unwritten then;
// a value below 1 cannot overflow, so there the text is read again with the C
// locale's strtod, which rounds correctly in the subnormal range. Returns
// none when the value is not finite.
std::optional<double> decimal_to_double(const std::string& digits, bool integer_part_is_zero) {
  double value = 0.0;
  const std::errc ec = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                       std::chars_format::fixed)
                           .ec;
  if (ec == std::errc{}) {
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  }
  if (!integer_part_is_zero) return std::nullopt;
  locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (c_locale == static_cast<locale_t>(nullptr)) return 0.0;
  value = strtod_l(digits.c_str(), nullptr, c_locale);
  freelocale(c_locale);
  return value;
}

}  // namespace

// The scanning state of one text. Each call of next() runs the loop below
// until it has written one token.
class Scanner::Impl {
 public:
  Impl(std::string_view text, uint32_t file) : text_(text), file_(file) {
    if (text.size() > kMaxSourceBytes) {
      // Refused without being scanned: the only token is the end of file.
      text_ = {};
      error("L0007", 0, 0,
            "the source is " + std::to_string(text.size()) + " bytes; the limit is " +
                std::to_string(kMaxSourceBytes) + " bytes");
    }
  }

  void next(Token& token) {
    token_ = &token;
    produced_ = false;
    const size_t n = text_.size();
    while (!produced_ && pos_ < n) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      switch (c) {
        case ' ':
        case '\t':
        case '\r': ++pos_; break;
        case '\n':
          ++pos_;
          line_feed();
          break;
        case '/':
          if (at(pos_ + 1) == '/') {
            line_comment();
          } else if (at(pos_ + 1) == '*') {
            block_comment();
          } else {
            punct(TokenKind::Slash, 1);
          }
          break;
        case '"': string(); break;
        case '(': punct(TokenKind::LParen, 1); break;
        case ')': punct(TokenKind::RParen, 1); break;
        case '{': punct(TokenKind::LBrace, 1); break;
        case '}': punct(TokenKind::RBrace, 1); break;
        case '[': punct(TokenKind::LBracket, 1); break;
        case ']': punct(TokenKind::RBracket, 1); break;
        case ',': punct(TokenKind::Comma, 1); break;
        case ':': punct(TokenKind::Colon, 1); break;
        case ';': punct(TokenKind::Semicolon, 1); break;
        case '.':
          if (at(pos_ + 1) != '.') {
            punct(TokenKind::Dot, 1);
          } else if (at(pos_ + 2) == '=') {
            punct(TokenKind::DotDotEq, 3);
          } else {
            punct(TokenKind::DotDot, 2);
          }
          break;
        case '-':
          if (at(pos_ + 1) == '>') punct(TokenKind::Arrow, 2);
          else punct(TokenKind::Minus, 1);
          break;
        case '=':
          if (at(pos_ + 1) == '=') punct(TokenKind::EqEq, 2);
          else punct(TokenKind::Assign, 1);
          break;
        case '!':
          if (at(pos_ + 1) == '=') punct(TokenKind::NotEq, 2);
          else unexpected();
          break;
        case '<':
          if (at(pos_ + 1) == '=') punct(TokenKind::Le, 2);
          else punct(TokenKind::Lt, 1);
          break;
        case '>':
          if (at(pos_ + 1) == '=') punct(TokenKind::Ge, 2);
          else punct(TokenKind::Gt, 1);
          break;
        case '+': punct(TokenKind::Plus, 1); break;
        case '*': punct(TokenKind::Star, 1); break;
        case '%': punct(TokenKind::PercentSign, 1); break;
        default:
          if (is_digit(c)) {
            number();
          } else if (c >= 'A' && c <= 'G') {
            note_or_ident();
          } else if (is_letter(c) || c == '_') {
            ident(pos_);
          } else {
            unexpected();
          }
      }
    }
    if (!produced_) push(TokenKind::Eof, n, n);
  }

  std::vector<Comment> comments;
  std::vector<Diagnostic> diagnostics;  // in the order found
  TextStore values;                     // string values that differ from their bytes

 private:
  // The byte at `i`, or -1 past the end (a NUL byte is an ordinary byte).
  int at(size_t i) const {
    return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1;
  }
  bool word_byte_at(size_t i) const {
    return i < text_.size() && is_word_byte(static_cast<unsigned char>(text_[i]));
  }
  size_t word_end(size_t i) const {
    while (word_byte_at(i)) ++i;
    return i;
  }

  Span span(size_t start, size_t end) const {
    return Span{file_, static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
  }

  void line_feed() {
    newline_seen_ = true;
    token_on_line_ = false;
  }

  // Writes the token's kind, span and line flag and resets its payload;
  // the caller fills in the payload of its kind.
  Token& push(TokenKind kind, size_t start, size_t end) {
    Token& t = *token_;
    t.reset(kind, span(start, end), newline_seen_);
    newline_seen_ = false;
    token_on_line_ = true;
    produced_ = true;
    return t;
  }

  void punct(TokenKind kind, size_t length) {
    push(kind, pos_, pos_ + length);
    pos_ += length;
  }

  void error(std::string code, size_t start, size_t end, std::string message) {
    diagnostics.push_back(Diagnostic::error(std::move(code), span(start, end), std::move(message)));
  }

  void line_comment() {
    const size_t start = pos_;
    size_t end = text_.find('\n', start);
    if (end == std::string_view::npos) end = text_.size();
    // Trailing Unicode white space is dropped from the text; the span keeps it.
    size_t kept_end = start;
    for (size_t i = start; i < end;) {
      const tonvel_base::Decoded d = tonvel_base::decode_utf8(text_, i);
      i += d.length;
      if (!d.valid || !tonvel_base::is_unicode_white_space(d.cp)) kept_end = i;
    }
    comments.push_back(Comment{std::string(text_.substr(start, kept_end - start)),
                                    span(start, end), false, !token_on_line_});
    pos_ = end;
  }

  void block_comment() {
    const size_t start = pos_;
    const bool own_line = !token_on_line_;
    const size_t n = text_.size();
    size_t i = start + 2;
    size_t depth = 1;
    while (i < n) {
      const char c = text_[i];
      if (c == '*' && at(i + 1) == '/') {
        i += 2;
        if (--depth == 0) break;
      } else if (c == '/' && at(i + 1) == '*') {
        i += 2;
        ++depth;
      } else {
        if (c == '\n') line_feed();
        ++i;
      }
    }
    if (depth > 0) {
      error("L0003", start, start + 2, "this block comment is never closed");
      diagnostics.back().suggestion = "add */";
    }
    comments.push_back(
        Comment{std::string(text_.substr(start, i - start)), span(start, i), true, own_line});
    pos_ = i;
  }

  void string() {
    const size_t start = pos_;
    const size_t n = text_.size();
    std::string& value = value_;
    value.clear();
    size_t i = start + 1;
    for (;;) {
      // Copy the run of ordinary bytes up to the next quote, backslash or line feed.
      size_t run = i;
      while (run < n && text_[run] != '"' && text_[run] != '\\' && text_[run] != '\n') ++run;
      value.append(text_.data() + i, run - i);
      i = run;
      if (i >= n || text_[i] == '\n') {
        unclosed_string(start, i);
        return;
      }
      if (text_[i] == '"') {
        string_token(start, i, i + 1);
        pos_ = i + 1;
        return;
      }
      // A backslash.
      if (i + 1 >= n) {
        unclosed_string(start, n);
        return;
      }
      i = escape(i, value);
    }
  }

  // A string token from `start` to `end` whose characters end at `stop`,
  // with the value value_. Without escapes the value is the bytes after the
  // opening quote, and the token views them; every escape (and a lone
  // backslash at the end) is longer than what it adds to the value, so a
  // value of another length holds an escape and is kept.
  void string_token(size_t start, size_t stop, size_t end) {
    Token& t = push(TokenKind::Str, start, end);
    const std::string_view written = text_.substr(start + 1, stop - start - 1);
    t.set_text(written.size() == value_.size() ? written : values.keep(value_));
  }

  void unclosed_string(size_t start, size_t stop) {
    error("L0002", start, stop, "this string is never closed");
    diagnostics.back() = tonvel_ir::diag::with_fix(std::move(diagnostics.back()),
                                                        "close the string", span(stop, stop), "\"");
    string_token(start, stop, stop);
    pos_ = stop;
  }

  // Reads the escape whose backslash is at `i` (a byte follows it) and
  // returns the position after it.
  size_t escape(size_t i, std::string& value) {
    switch (text_[i + 1]) {
      case '"': value.push_back('"'); return i + 2;
      case '\\': value.push_back('\\'); return i + 2;
      case 'n': value.push_back('\n'); return i + 2;
      case 't': value.push_back('\t'); return i + 2;
      case 'u':
        if (at(i + 2) == '{') return unicode_escape(i, value);
        unknown_escape(i, i + 2);
        return i + 2;
      default: {
        const size_t end = i + 1 + tonvel_base::decode_utf8(text_, i + 1).length;
        unknown_escape(i, end);
        return end;
      }
    }
  }

  void unknown_escape(size_t start, size_t end) {
    error("L0005", start, end, "unknown escape sequence");
    diagnostics.back().suggestion = std::string(kUnknownEscapeHelp);
  }

  // `\u{` at `i`: 1 to 6 hexadecimal digits and `}` naming a scalar value.
  // Anything else is reported over `\u` and reading goes on after the `u`.
  size_t unicode_escape(size_t i, std::string& value) {
    size_t j = i + 3;
    uint32_t cp = 0;
    size_t digits = 0;
    while (digits <= kMaxEscapeDigits && j < text_.size() &&
           is_hex_digit(static_cast<unsigned char>(text_[j]))) {
      cp = cp * 16 + hex_value(static_cast<unsigned char>(text_[j]));
      ++digits;
      ++j;
    }
    if (digits >= 1 && digits <= kMaxEscapeDigits && at(j) == '}' && tonvel_base::is_scalar_value(cp)) {
      tonvel_base::append_utf8(value, static_cast<char32_t>(cp));
      return j + 1;
    }
    error("L0005", i, i + 2, "invalid unicode escape");
    diagnostics.back().suggestion = std::string(kInvalidUnicodeEscapeHelp);
    return i + 2;
  }

  void number() {
    const size_t start = pos_;
    size_t i = start;
    while (i < text_.size() && (is_digit(static_cast<unsigned char>(text_[i])) || text_[i] == '_')) ++i;
    const size_t int_end = i;
    bool is_float = false;
    if (at(i) == '.' && at(i + 1) >= '0' && at(i + 1) <= '9') {
      is_float = true;
      ++i;
      while (i < text_.size() && (is_digit(static_cast<unsigned char>(text_[i])) || text_[i] == '_')) ++i;
    }
    const size_t digits_end = i;

    NumLit value;
    if (is_float) {
      value = float_value(start, int_end, digits_end);
    } else {
      value = int_value(start, digits_end);
    }

    std::optional<UnitSuffix> unit;
    if (at(i) == '%') {
      unit = UnitSuffix::Percent;
      ++i;
    } else if (word_byte_at(i) && !is_digit(static_cast<unsigned char>(text_[i]))) {
      const size_t word_start = i;
      i = word_end(i);
      unit = unit_suffix(word_start, i);
    }
    push(TokenKind::Number, start, i).set_number(value, unit);
    pos_ = i;
  }

  NumLit int_value(size_t start, size_t end) {
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t v = 0;
    for (size_t i = start; i < end; ++i) {
      if (text_[i] == '_') continue;
      const uint64_t d = static_cast<uint64_t>(text_[i] - '0');
      if (v > (kMax - d) / 10) {
        error("L0006", start, end, "this integer does not fit in 64 bits");
        return NumLit::make_int(0);
      }
      v = v * 10 + d;
    }
    return NumLit::make_int(static_cast<int64_t>(v));
  }

  NumLit float_value(size_t start, size_t int_end, size_t end) {
    scratch_.clear();
    bool integer_part_is_zero = true;
    for (size_t i = start; i < end; ++i) {
      const char c = text_[i];
      if (c == '_') continue;
      if (i < int_end && c != '0') integer_part_is_zero = false;
      scratch_.push_back(c);
    }
    if (const std::optional<double> v = decimal_to_double(scratch_, integer_part_is_zero)) {
      return NumLit::make_float(*v);
    }
    error("L0006", start, end, "this number does not fit in a 64-bit float");
    return NumLit::make_float(0.0);
  }

  std::optional<UnitSuffix> unit_suffix(size_t start, size_t end) {
    const std::string_view word = text_.substr(start, end - start);
    if (std::optional<UnitSuffix> unit = UnitSuffix::parse(word)) return unit;
    error("L0004", start, end, "unknown unit '" + std::string(word) + "'");
    Diagnostic& d = diagnostics.back();
    for (const auto& [suffix, u] : kSuffixTable) {
      if (equals_ignoring_ascii_case(word, suffix)) {
        d = tonvel_ir::diag::with_fix(std::move(d), "did you mean '" + std::string(suffix) + "'?",
                                      span(start, end), std::string(suffix));
        return std::nullopt;
      }
    }
    d.suggestion = std::string(kUnknownUnitHelp);
    return std::nullopt;
  }

  // An octave at `i`: "-1" or one digit. Returns its length (0 when none).
  size_t octave_at(size_t i, int8_t& octave) const {
    if (at(i) == '-' && at(i + 1) == '1') {
      octave = -1;
      return 2;
    }
    const int c = at(i);
    if (c >= '0' && c <= '9') {
      octave = static_cast<int8_t>(c - '0');
      return 1;
    }
    return 0;
  }

  // A literal ending at `i` stands only if no letter, digit or `_` follows.
  bool ends_literal(size_t i) const { return !word_byte_at(i); }

  // A capital A to G: a note, else a pitch class, else an identifier.
  void note_or_ident() {
    const size_t start = pos_;
    const auto letter = static_cast<uint8_t>((text_[start] - 'C' + 7) % 7);
    struct Form {
      std::string_view accidental_text;
      int8_t accidental;
    };
    static constexpr Form kForms[] = {{"##", 2}, {"#", 1}, {"bb", -2}, {"b", -1}, {"", 0}};
    for (const Form& form : kForms) {
      if (text_.substr(start + 1, form.accidental_text.size()) != form.accidental_text) continue;
      const size_t octave_start = start + 1 + form.accidental_text.size();
      int8_t octave = 0;
      const size_t octave_len = octave_at(octave_start, octave);
      if (octave_len == 0 || !ends_literal(octave_start + octave_len)) continue;
      push(TokenKind::Note, start, octave_start + octave_len)
          .set_note(NoteLit{letter, form.accidental, octave});
      pos_ = octave_start + octave_len;
      return;
    }
    // A pitch class: only the byte after the letter picks the accidental.
    int8_t accidental = 0;
    size_t end = start + 1;
    if (at(start + 1) == '#') {
      accidental = 1;
      end = start + 2;
    } else if (at(start + 1) == 'b' && ends_literal(start + 2)) {
      accidental = -1;
      end = start + 2;
    }
    if (ends_literal(end)) {
      push(TokenKind::PitchClass, start, end).set_pitch_class(PitchClassLit{letter, accidental});
      pos_ = end;
      return;
    }
    ident(start);
  }

  void ident(size_t start) {
    const size_t end = word_end(start);
    push(TokenKind::Ident, start, end).set_text(text_.substr(start, end - start));
    pos_ = end;
  }

  // A character that starts no token: L0001 over the whole UTF-8 character
  // (an invalid byte counts as one character, shown as U+FFFD), merged into
  // the previous L0001 when that one ends right here. It does not count as a
  // token for the line-feed flags.
  void unexpected() {
    const tonvel_base::Decoded d = tonvel_base::decode_utf8(text_, pos_);
    const size_t end = pos_ + d.length;
    if (!diagnostics.empty()) {
      Diagnostic& last = diagnostics.back();
      if (last.code == "L0001" && last.span.end == pos_) {
        last.span.end = static_cast<uint32_t>(end);
        pos_ = end;
        return;
      }
    }
    error("L0001", pos_, end, "unexpected character '" + escape_char(d.cp) + "'");
    pos_ = end;
  }

  std::string_view text_;
  uint32_t file_;
  size_t pos_ = 0;
  bool newline_seen_ = false;   // a line feed since the last token
  bool token_on_line_ = false;  // a token since the last line feed
  std::string scratch_;         // digits of a float without underscores, reused
  std::string value_;           // a string's value after escapes, reused
  Token* token_ = nullptr;      // where next() writes
  bool produced_ = false;       // next() has written its token
};

Scanner::Scanner(std::string_view text, uint32_t file) : impl_(std::make_unique<Impl>(text, file)) {}
Scanner::~Scanner() = default;
Scanner::Scanner(Scanner&&) noexcept = default;
Scanner& Scanner::operator=(Scanner&&) noexcept = default;

void Scanner::next(Token& token) { impl_->next(token); }

TextStore Scanner::take_values() { return std::move(impl_->values); }

std::vector<Comment> Scanner::take_comments() { return std::move(impl_->comments); }

std::vector<tonvel_ir::diag::Diagnostic> Scanner::take_diagnostics() {
  return std::move(impl_->diagnostics);
}

}  // namespace tonvel_lexer

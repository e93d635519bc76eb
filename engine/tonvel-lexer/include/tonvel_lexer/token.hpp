#pragma once
// Tokens of Tonvel source text and the literal records they carry. The
// literal records (NumLit, UnitSuffix, NoteLit, PitchClassLit) are embedded
// unchanged in the syntax tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_ir/diag/span.hpp"

namespace tonvel_lexer {

// The 31 token kinds, in their fixed order. Keywords have no kind of their
// own: they are identifiers, told apart with is_keyword.
enum class TokenKind : uint8_t {
  Ident,
  Number,
  Str,
  Note,
  PitchClass,
  LParen,       // (
  RParen,       // )
  LBrace,       // {
  RBrace,       // }
  LBracket,     // [
  RBracket,     // ]
  Comma,        // ,
  Colon,        // :
  Semicolon,    // ;
  Dot,          // .
  DotDot,       // ..
  DotDotEq,     // ..=
  Arrow,        // ->
  Assign,       // =
  EqEq,         // ==
  NotEq,        // !=
  Lt,           // <
  Le,           // <=
  Gt,           // >
  Ge,           // >=
  Plus,         // +
  Minus,        // -
  Star,         // *
  Slash,        // /
  PercentSign,  // %
  Eof,
};

inline constexpr size_t kTokenKindCount = 31;

// The source text of a punctuation kind ("(", "..=", "%" ...); empty for
// Ident, Number, Str, Note, PitchClass and Eof.
std::string_view punctuation_text(TokenKind kind);

// A number literal: a signed 64-bit integer or a double. The two values
// share their bytes, so a literal takes 16 bytes in every node that holds
// one: read only the value of the literal's kind.
struct NumLit {
  enum class Kind : uint8_t { Int, Float };
  Kind kind = Kind::Int;
  union {
    int64_t int_value = 0;  // meaningful when kind == Int
    double float_value;     // meaningful when kind == Float
  };

  static constexpr NumLit make_int(int64_t v) {
    NumLit n;
    n.int_value = v;
    return n;
  }
  static constexpr NumLit make_float(double v) {
    NumLit n;
    n.kind = Kind::Float;
    n.float_value = v;
    return n;
  }

  constexpr bool is_int() const { return kind == Kind::Int; }
  constexpr bool is_float() const { return kind == Kind::Float; }
  // The value as a double (an Int converted to the nearest double).
  constexpr double as_double() const {
    return is_int() ? static_cast<double>(int_value) : float_value;
  }

  // Equal kinds and equal values (as doubles compare: a NaN equals nothing).
  friend constexpr bool operator==(const NumLit& a, const NumLit& b) {
    if (a.kind != b.kind) return false;
    return a.is_int() ? a.int_value == b.int_value : a.float_value == b.float_value;
  }
};

static_assert(sizeof(NumLit) == 16);

// The unit written directly after a number. Used like an enum
// (`UnitSuffix::Hz`, `switch (u)`), with the table lookups attached.
struct UnitSuffix {
  enum Value : uint8_t { Bpm, Hz, KHz, Db, Ms, S, St, Cents, Percent, Bars, Beats, Deg };
  static constexpr size_t kCount = 12;

  Value value = Bpm;

  constexpr UnitSuffix() = default;
  constexpr UnitSuffix(Value v) : value(v) {}  // NOLINT: implicit by design
  constexpr operator Value() const { return value; }

  // The unit named by a suffix text ("bpm", "Hz", "kHz", "dB", "ms", "s",
  // "st", "cents", "%", "bars", "bar", "beats", "beat", "deg"); exact and
  // case-sensitive. None for any other text.
  static std::optional<UnitSuffix> parse(std::string_view text);

  // The variant's name: "Bpm", "Hz", "KHz", "Db", "Ms", "S", "St", "Cents",
  // "Percent", "Bars", "Beats", "Deg".
  std::string_view name() const;
  // The text written after a number: "bpm", "Hz", ..., "%", "bars", "beats", "deg".
  std::string_view text() const;
};

// A pitch with octave, such as C#4.
struct NoteLit {
  uint8_t letter = 0;     // C 0, D 1, E 2, F 3, G 4, A 5, B 6
  int8_t accidental = 0;  // -2 (bb) to 2 (##)
  int8_t octave = 0;      // -1 to 9

  friend constexpr bool operator==(const NoteLit&, const NoteLit&) = default;
};

// A pitch without octave, such as Eb.
struct PitchClassLit {
  uint8_t letter = 0;     // C 0, D 1, E 2, F 3, G 4, A 5, B 6
  int8_t accidental = 0;  // -1, 0 or 1 as lexed

  // Semitone 0..11 of a letter (taken modulo 7) plus an accidental, reduced
  // modulo 12: C flat is 11, B sharp is 0.
  static uint8_t pitch_class(uint8_t letter, int8_t accidental);

  friend constexpr bool operator==(const PitchClassLit&, const PitchClassLit&) = default;
};

// One token: its kind, its span and a payload that depends on the kind, in
// 32 bytes, so that a file's token list stays a few bytes per source byte.
// The text of an identifier or a string is a view: into the source text for
// an identifier and for a string written without escapes, into a store kept
// by whoever produced the token (Lexed::values, the Scanner) for a string
// whose value differs from its bytes. A token is valid while the source text
// and that store are.
class Token {
  static constexpr uint8_t kNoUnit = 0xFF;

 public:
  TokenKind kind = TokenKind::Eof;
  bool newline_before = false;  // a line feed lies between the previous token and this one

 private:
  // Declared here to fill the bytes before the span.
  NumLit::Kind number_kind_ = NumLit::Kind::Int;  // Number
  uint8_t unit_ = kNoUnit;                          // Number: a UnitSuffix::Value, or kNoUnit

 public:
  tonvel_ir::diag::Span span;

  // Ident: the name as written; Str: the value after escapes; empty for
  // every other kind.
  std::string_view text() const { return has_text() ? payload_.text : std::string_view(); }
  // Number: the value and the suffix, if any; zero and none for other kinds.
  NumLit number() const {
    if (kind != TokenKind::Number) return NumLit{};
    return number_kind_ == NumLit::Kind::Int ? NumLit::make_int(payload_.int_value)
                                             : NumLit::make_float(payload_.float_value);
  }
  std::optional<UnitSuffix> unit() const {
    if (kind != TokenKind::Number || unit_ == kNoUnit) return std::nullopt;
    return UnitSuffix(static_cast<UnitSuffix::Value>(unit_));
  }
  NoteLit note() const { return kind == TokenKind::Note ? payload_.note : NoteLit{}; }
  PitchClassLit pitch_class() const {
    return kind == TokenKind::PitchClass ? payload_.pitch_class : PitchClassLit{};
  }

  // Sets the kind, the span and the line flag and clears the payload; the
  // producer then sets the payload of the kind.
  void reset(TokenKind k, tonvel_ir::diag::Span s, bool newline) {
    kind = k;
    span = s;
    newline_before = newline;
    number_kind_ = NumLit::Kind::Int;
    unit_ = kNoUnit;
    payload_ = Payload{};
  }
  void set_text(std::string_view text) { payload_.text = text; }
  void set_number(NumLit value, std::optional<UnitSuffix> unit) {
    number_kind_ = value.kind;
    if (value.is_int()) {
      payload_.int_value = value.int_value;
    } else {
      payload_.float_value = value.float_value;
    }
    unit_ = unit ? static_cast<uint8_t>(unit->value) : kNoUnit;
  }
  void set_note(NoteLit note) { payload_.note = note; }
  void set_pitch_class(PitchClassLit pitch_class) { payload_.pitch_class = pitch_class; }

  // Equal kinds, spans, line flags and payloads (texts compared by content).
  friend bool operator==(const Token& a, const Token& b) {
    return a.kind == b.kind && a.newline_before == b.newline_before && a.span == b.span &&
           a.text() == b.text() && a.number() == b.number() && a.unit() == b.unit() &&
           a.note() == b.note() && a.pitch_class() == b.pitch_class();
  }

 private:
  bool has_text() const { return kind == TokenKind::Ident || kind == TokenKind::Str; }

  // Only the member of the token's kind is meaningful.
  union Payload {
    constexpr Payload() : text() {}
    std::string_view text;    // Ident, Str
    int64_t int_value;        // Number, Int
    double float_value;       // Number, Float
    NoteLit note;             // Note
    PitchClassLit pitch_class;  // PitchClass
  };

  Payload payload_;
};

static_assert(sizeof(Token) <= 32, "a token is meant to take 32 bytes");

// The words parser messages use for a token: the name in single quotes for an
// identifier, the text in single quotes for punctuation, "a number",
// "a string", "a note", "a pitch class" or "end of file".
std::string describe(const Token& token);

}  // namespace tonvel_lexer

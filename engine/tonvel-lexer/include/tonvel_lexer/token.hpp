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

// A number literal: a signed 64-bit integer or a double.
struct NumLit {
  enum class Kind : uint8_t { Int, Float };
  Kind kind = Kind::Int;
  int64_t int_value = 0;     // meaningful when kind == Int
  double float_value = 0.0;  // meaningful when kind == Float

  static constexpr NumLit make_int(int64_t v) { return NumLit{Kind::Int, v, 0.0}; }
  static constexpr NumLit make_float(double v) { return NumLit{Kind::Float, 0, v}; }

  constexpr bool is_int() const { return kind == Kind::Int; }
  constexpr bool is_float() const { return kind == Kind::Float; }
  // The value as a double (an Int converted to the nearest double).
  constexpr double as_double() const {
    return is_int() ? static_cast<double>(int_value) : float_value;
  }

  friend constexpr bool operator==(const NumLit&, const NumLit&) = default;
};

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

// One token. Only the payload fields of its kind are meaningful; the others
// keep their defaults.
struct Token {
  TokenKind kind = TokenKind::Eof;
  bool newline_before = false;  // a line feed lies between the previous token and this one
  tonvel_ir::diag::Span span;
  std::string text;                // Ident: the name as written; Str: the value after escapes
  NumLit number;                   // Number
  std::optional<UnitSuffix> unit;  // Number: the suffix, if any
  NoteLit note;                    // Note
  PitchClassLit pitch_class;       // PitchClass

  friend bool operator==(const Token&, const Token&) = default;
};

// The words parser messages use for a token: the name in single quotes for an
// identifier, the text in single quotes for punctuation, "a number",
// "a string", "a note", "a pitch class" or "end of file".
std::string describe(const Token& token);

}  // namespace tonvel_lexer

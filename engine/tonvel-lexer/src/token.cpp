/*
 * Maps token kinds and unit suffixes to their source texts and builds the short token descriptions
 * used in messages. UnitSuffix::parse searches the shared suffix table, while name and text index
 * parallel arrays by the unit's value, so those arrays must follow the order of UnitSuffix::Value.
 * describe names literal kinds in words and falls back to the punctuation table for every other
 * kind.
 */
#include "tonvel_lexer/token.hpp"

#include <array>
#include <utility>

#include "suffix_table.hpp"

namespace tonvel_lexer {

namespace {

// Both arrays hold one entry per unit, indexed by the unit's value; an entry out of order would
// print the wrong unit.
constexpr std::array<std::string_view, UnitSuffix::kCount> kUnitNames = {
    "Bpm", "Hz", "KHz", "Db", "Ms", "S", "St", "Cents", "Percent", "Bars", "Beats", "Deg"};

constexpr std::array<std::string_view, UnitSuffix::kCount> kUnitTexts = {
    "bpm", "Hz", "kHz", "dB", "ms", "s", "st", "cents", "%", "bars", "beats", "deg"};

// Indexed by TokenKind; kinds that are not punctuation hold an empty string, so their describe
// output would be ''.
constexpr std::array<std::string_view, kTokenKindCount> kPunctuation = {
    "",  "",  "",  "",   "",   "(",  ")",  "{",  "}",  "[", "]", ",", ":", ";", ".", "..",
    "..=", "->", "=", "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "%", ""};

}  // namespace

std::string_view punctuation_text(TokenKind kind) {
  return kPunctuation[static_cast<size_t>(kind)];
}

// A case-sensitive linear search that returns the first match, so "BPM" gives nullopt, and "bar"
// and "bars" both give Bars.
std::optional<UnitSuffix> UnitSuffix::parse(std::string_view text) {
  for (const auto& [suffix, unit] : kSuffixTable) {
    if (suffix == text) return UnitSuffix(unit);
  }
  return std::nullopt;
}

std::string_view UnitSuffix::name() const { return kUnitNames[value]; }
std::string_view UnitSuffix::text() const { return kUnitTexts[value]; }

// The letter picks a semitone step modulo 7, then the accidental shifts it. The C++ % can be
// negative: letter 0 with accidental -1 gives -1 % 12 = -1, raised to 11.
uint8_t PitchClassLit::pitch_class(uint8_t letter, int8_t accidental) {
  static constexpr std::array<int, 7> kSteps = {0, 2, 4, 5, 7, 9, 11};
  int semitone = (kSteps[letter % 7] + accidental) % 12;
  if (semitone < 0) semitone += 12;
  return static_cast<uint8_t>(semitone);
}

namespace {

// Adds no escaping, so a quote inside text is printed as is.
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('\'');
  out.append(text);
  out.push_back('\'');
  return out;
}

}  // namespace

std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::Ident: return quoted(token.text());
    case TokenKind::Number: return "a number";
    case TokenKind::Str: return "a string";
    case TokenKind::Note: return "a note";
    case TokenKind::PitchClass: return "a pitch class";
    case TokenKind::Eof: return "end of file";
    default: return quoted(punctuation_text(token.kind));
  }
}

}  // namespace tonvel_lexer

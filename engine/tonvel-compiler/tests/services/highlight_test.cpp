// The highlighter's classes for the language's typical lines.

#include "tonvel_compiler/services/highlight.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tonvel_compiler::services {
namespace {

using C = HighlightClass;

// Each span as its text and class, which reads like the line itself.
std::vector<std::pair<std::string, C>> pieces(const std::string& text) {
  std::vector<std::pair<std::string, C>> out;
  // Spans are byte ranges into the text, so substr recovers each token exactly. Whitespace gets no
  // span and therefore never appears in the pieces.
  for (const auto& s : highlight(text)) out.emplace_back(text.substr(s.start, s.length), s.cls);
  return out;
}

// Pairs a line with its expected spans in order. Any span missing, extra or out of order fails the
// whole line.
struct HighlightCase {
  const char* text;
  std::vector<std::pair<std::string, C>> expected;
};

// Notable cases: `key` and `default` inside a call are argument names, not keywords. `-3dB` splits
// into operator, number and unit. A name followed by "(" on the next line is callable after
// `pattern` but a plain identifier otherwise.
const std::vector<HighlightCase> kHighlightCases = {
    {"tempo 120bpm", {{"tempo", C::Keyword}, {"120", C::Number}, {"bpm", C::Unit}}},
    {"reverb(mix: 0.2)",
     {{"reverb", C::Callable}, {"(", C::Punctuation}, {"mix", C::ArgumentName}, {":", C::Punctuation},
      {"0.2", C::Number}, {")", C::Punctuation}}},
    {"fn f(x: Number) -> List",
     {{"fn", C::Keyword}, {"f", C::Callable}, {"(", C::Punctuation}, {"x", C::ArgumentName},
      {":", C::Punctuation}, {"Number", C::Type}, {")", C::Punctuation}, {"->", C::Operator},
      {"List", C::Type}}},
    {"f(key: 1, default: 2)",
     {{"f", C::Callable}, {"(", C::Punctuation}, {"key", C::ArgumentName}, {":", C::Punctuation},
      {"1", C::Number}, {",", C::Punctuation}, {"default", C::ArgumentName}, {":", C::Punctuation},
      {"2", C::Number}, {")", C::Punctuation}}},
    {"instrument lead: GrandPiano",
     {{"instrument", C::Keyword}, {"lead", C::InstrumentName}, {":", C::Punctuation},
      {"GrandPiano", C::InstrumentName}}},
    {"play C4 staccato duration 1/8 // soft",
     {{"play", C::Keyword}, {"C4", C::Pitch}, {"staccato", C::Keyword}, {"duration", C::Keyword},
      {"1", C::Number}, {"/", C::Operator}, {"8", C::Number}, {"// soft", C::Comment}}},
    {"let s = \"é\" and not x.len",
     {{"let", C::Keyword}, {"s", C::Identifier}, {"=", C::Operator}, {"\"é\"", C::String},
      {"and", C::Operator}, {"not", C::Operator}, {"x", C::Identifier}, {".", C::Punctuation},
      {"len", C::Identifier}}},
    {"let v: List<Pitch> = [Eb]",
     {{"let", C::Keyword}, {"v", C::Identifier}, {":", C::Punctuation}, {"List", C::Type},
      {"<", C::Operator}, {"Pitch", C::Type}, {">", C::Operator}, {"=", C::Operator},
      {"[", C::Punctuation}, {"Eb", C::Pitch}, {"]", C::Punctuation}}},
    {"pattern p\n(", {{"pattern", C::Keyword}, {"p", C::Callable}, {"(", C::Punctuation}}},
    {"g\n(1)", {{"g", C::Identifier}, {"(", C::Punctuation}, {"1", C::Number}, {")", C::Punctuation}}},
    {"gain -3dB", {{"gain", C::Identifier}, {"-", C::Operator}, {"3", C::Number}, {"dB", C::Unit}}},
    {"a ~ b", {{"a", C::Identifier}, {"~", C::Unexpected}, {"b", C::Identifier}}},
    {"/* x */ y", {{"/* x */", C::Comment}, {"y", C::Identifier}}},
    {"", {}},
};

TEST(Highlight, ClassesOfTypicalLines) {
  // The text is streamed after a failure so the failing line can be identified.
  for (const HighlightCase& c : kHighlightCases) EXPECT_EQ(pieces(c.text), c.expected) << c.text;
}

TEST(Highlight, SpansAreOrderedAndDisjoint) {
  // Mixes a block comment spanning lines, a unit suffix, a list and "§", which is two bytes in
  // UTF-8.
  const std::string text = "composition \"t\" {\n  /* a\n b */ tempo 90bpm § play [C4, E4]\n}\n";
  const auto spans = highlight(text);
  ASSERT_FALSE(spans.empty());
  // Starting at 1 compares each span with the one before it: a span must begin at or after the
  // previous span's end, and its length must be positive.
  for (std::size_t i = 1; i < spans.size(); ++i) {
    EXPECT_GE(spans[i].start, spans[i - 1].start + spans[i - 1].length);
    EXPECT_GT(spans[i].length, 0u);
  }
  // The rejected character is one span over both of its bytes.
  const auto bad = text.find("§");
  bool found = false;
  // Accumulates over all spans. The flag becomes true only if some span starts at the "§" byte, is
  // Unexpected and covers exactly its 2 bytes.
  for (const auto& s : spans) found = found || (s.start == bad && s.cls == C::Unexpected && s.length == 2);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tonvel_compiler::services

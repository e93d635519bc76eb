// Hover: each step of the lookup, with its text byte for byte.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/services_fixture.hpp"
#include "tonvel_semantics/builtins.hpp"

namespace tonvel_compiler::services {
namespace {

using testing::marked;
using testing::ServicesFixture;

// An absent expected value means the hover must give no result at all.
struct HoverCase {
  const char* name;
  const char* source;
  std::optional<std::string> expected;
};

// The '|' may fall inside a word, and the whole token is still described. Pitches follow
// 440·2^((m−69)/12): C4 is MIDI 60, nine semitones below A4, so 440·2^(−9/12) ≈ 261.63 Hz. An
// engine name is described after `model` but not as a track base. An unknown word in an effects
// block falls through to the built-in constants.
const std::vector<HoverCase> kHoverCases = {
    {"note A4", "composition \"t\" {\n    instrument a: synth {\n        play A|4\n",
     "**A4** — MIDI 69, 440.00 Hz (A4 = 440 Hz)"},
    {"note C4", "composition \"t\" {\n    instrument a: synth {\n        play |C4\n",
     "**C4** — MIDI 60, 261.63 Hz (A4 = 440 Hz)"},
    {"note with accidentals", "let a = Bb|3", "**Bb3** — MIDI 58, 233.08 Hz (A4 = 440 Hz)"},
    {"pitch class", "composition \"t\" {\n    key B|b major\n}\n", "**Bb** — pitch class 10"},
    {"engine after model", "instrument Lead {\n    model syn|th\n}\n",
     "**Synthesizer** — engine `synth` (synth)\n\nTwo oscillators into a filter.\n\n"
     "Method: subtractive. Range: MIDI 24–108."},
    {"engine after model inside a composition",
     "composition \"t\" {\n    instrument a: synth {\n        model |synth\n    }\n}\n",
     "**Synthesizer** — engine `synth` (synth)\n\nTwo oscillators into a filter.\n\n"
     "Method: subtractive. Range: MIDI 24–108."},
    {"engine name elsewhere describes nothing", "composition \"t\" {\n    instrument a: syn|th {\n    }\n}\n",
     std::nullopt},
    {"effect in an effects block",
     "composition \"t\" {\n    bus b {\n        effects {\n            rev|erb(size: 0.5)\n",
     "**Reverb** — effect `reverb` (space)\n\nRoom reflections.\n\n"
     "- `size`: ratio in [0, 1], default 0.5 — room size\n"
     "- `decay`: s in [0.1, 20], default 2 — decay time\n"
     "- `mix`: dry/wet, default 0.25"},
    {"effect parameter in a preset call",
     "composition \"t\" {\n    bus b {\n        effects {\n            reverb hall(de|cay: 3)\n",
     "`decay` — s in [0.1, 20], default 2 — decay time"},
    {"unknown word in an effects block falls through",
     "composition \"t\" {\n    bus b {\n        effects {\n            reverb(p|i)\n",
     "`pi` — built-in constant (Number)"},
    {"instrument parameter", "instrument Lead {\n    model synth\n    cut|off 500\n}\n",
     "`cutoff` — Hz in [20, 20000], default 1000 — filter cutoff"},
    {"choice parameter", "instrument Lead {\n    model synth\n    osc.wa|ve saw\n}\n",
     std::nullopt},
    {"patch node", "instrument Lead {\n    model patch\n    graph {\n        node a = si|ne(freq: 220)\n",
     "**Sine oscillator** — patch node `sine` (source)\n\nA pure tone.\n\n"
     "- `freq`: Hz (default 440) — frequency\n- `phase`: ratio (default 0) — start phase"},
    {"definition in the file", "const speed = 3\nlet a = spe|ed\n", "```tonvel\nconst speed = 3\n```"},
    {"definition in a standard module", "let a = qua|rter\n",
     "```tonvel\nconst quarter = note_value(1/4)\n```\n\nDefined in `std.music`."},
    {"parameter", "fn f(step: Duration) {\n    return st|ep\n}\n",
     "```tonvel\nparameter step: Duration\n```"},
    {"constant pi", "let a = p|i", "`pi` — built-in constant (Number)"},
    {"constant on", "let a = o|n", "`on` — built-in constant (Bool)"},
    {"constant major", "let a = maj|or", "`major` — built-in constant (String)"},
    {"type", "fn f(x: Pat|tern) {\n}\n", "`Pattern` — type"},
    {"white space", "let a = 1 |  + 2", std::nullopt},
    {"comment", "// a comm|ent\nlet a = 1", std::nullopt},
    {"operator", "let a = 1 |+ 2", std::nullopt},
    {"unknown word", "let a = zz|z", std::nullopt},
};

TEST(Hover, FollowsTheLookupSteps) {
  ServicesFixture f;
  for (const HoverCase& c : kHoverCases) {
    const auto m = marked(c.source);
    const auto got = f.services.hover("main.tonvel", m.text, m.offset, f.loader);
    if (!c.expected) {
      // Prints the unexpected markdown so a failure shows what was answered.
      EXPECT_FALSE(got) << c.name << ": " << (got ? got->markdown : "");
      continue;
    }
    // ASSERT stops before the dereference below when no hover came back.
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->markdown, *c.expected) << c.name;
  }
}

TEST(Hover, BuiltInFunctionShowsSignatureAndDoc) {
  ServicesFixture f;
  const auto m = marked("let a = le|n([1])");
  const auto got = f.services.hover("main.tonvel", m.text, m.offset, f.loader);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->markdown, "```tonvel\nlen(xs: List) -> Number\n```\n\nNumber of elements of a list.");
  // "let a = " is 8 bytes, so `len` covers bytes 8 to 11, with the end exclusive.
  EXPECT_EQ(got->start, 8u);
  EXPECT_EQ(got->end, 11u);
}

// The described token's range is in bytes; multi-byte text before it moves
// it by its bytes and changes nothing else.
TEST(Hover, MultiByteTextBeforeTheWord) {
  ServicesFixture f;
  const std::string ascii = "composition \"Cafe xx\" {\n    instrument a: synth {\n        play A4\n";
  const std::string utf8 = "composition \"Café 🎵\" {\n    instrument a: synth {\n        play A4\n";
  // Both offsets point at the start of "A4" in their own text, which differs in byte length before
  // it.
  const auto a = f.services.hover("main.tonvel", ascii, static_cast<std::uint32_t>(ascii.find("A4")), f.loader);
  const auto u = f.services.hover("main.tonvel", utf8, static_cast<std::uint32_t>(utf8.find("A4")), f.loader);
  ASSERT_TRUE(a && u);
  EXPECT_EQ(u->markdown, a->markdown);
  // The start must be the byte offset in the UTF-8 text, not a count of characters, and the range
  // stays 2 bytes wide.
  EXPECT_EQ(u->start, utf8.find("A4"));
  EXPECT_EQ(u->end - u->start, 2u);
  // Inside the "é" (a string token) and past the end: no result, no failure.
  EXPECT_FALSE(f.services.hover("main.tonvel", utf8, 16, f.loader));
  EXPECT_FALSE(f.services.hover("main.tonvel", utf8, 1000000, f.loader));
}

}  // namespace
}  // namespace tonvel_compiler::services

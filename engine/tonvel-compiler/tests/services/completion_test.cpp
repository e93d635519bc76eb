// Completion: every case of the word before the cursor and of the block,
// written as sources with a cursor marker and the labels they must give.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/services_fixture.hpp"

namespace tonvel_compiler::services {
namespace {

using testing::marked;
using testing::ServicesFixture;

// Keeps only the labels, in the order given, so a comparison checks both which items appear and
// their order.
std::vector<std::string> labels(const std::vector<Completion>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.label);
  return out;
}

// The name is printed on a failure. The source holds one '|' for the cursor, and marked() turns it
// into text and an offset.
struct CompletionCase {
  const char* name;
  const char* source;
  std::vector<std::string> expected;
};

// Cases whose whole answer is given.
const std::vector<CompletionCase> kExact = {
    {"empty text", "|", {"import", "const", "let", "fn", "pattern", "instrument", "composition"}},
    {"top statement prefix", "const a = 1\nin|", {"instrument"}},
    {"composition statement start has no pi", "composition \"t\" {\n    pi|", {}},
    {"import", "import |", {"std.music", "std.instruments", "std.effects"}},
    {"import member", "import std.|", {"music", "instruments", "effects"}},
    {"value members", "let a = [1, 2]\nlet b = a.|", {"len", "first", "last", "midi", "octave", "class", "hz"}},
    {"model", "instrument Lead {\n    model |", {"synth", "patch"}},
    {"preset of the model", "instrument Lead {\n    model synth\n    preset |", {"warm", "bright"}},
    {"preset without a model", "instrument Lead {\n    preset |", {}},
    {"preset in a track", "composition \"t\" {\n    instrument a: synth {\n        preset |", {}},
    {"track base", "instrument Synthy {\n    model synth\n}\ncomposition \"t\" {\n    instrument a: syn|",
     {"Synthy", "SynthLead", "SynthPad", "SynthPluck", "SynthKeys", "SynthStrings", "SyncBrass", "synth"}},
    {"tonics", "composition \"t\" {\n    key |",
     {"C", "C#", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"}},
    {"tonics ignore ascii case", "composition \"t\" {\n    key d|", {"Db", "D"}},
    {"sharp belongs to the prefix", "composition \"t\" {\n    key C#|", {"C#"}},
    {"modes", "composition \"t\" {\n    key Eb |",
     {"major", "minor", "dorian", "phrygian", "lydian", "mixolydian", "locrian", "harmonic_minor",
      "melodic_minor", "pentatonic_major", "pentatonic_minor", "blues", "whole_tone", "chromatic"}},
    {"articulation", "composition \"t\" {\n    instrument a: synth {\n        articulation |",
     {"normal", "legato", "staccato", "staccatissimo", "tenuto", "marcato", "accent", "pizzicato",
      "tremolo"}},
    {"send", "composition \"t\" {\n    bus drums {\n    }\n    bus fx {\n    }\n    instrument a: synth {\n        send |\n    }\n}\n",
     {"drums", "fx"}},
    {"output", "composition \"t\" {\n    bus drums {\n    }\n    instrument a: synth {\n        output |\n    }\n}\n",
     {"drums", "master"}},
    {"default", "composition \"t\" {\n    instrument a: synth {\n        default |", {"duration", "velocity"}},
    {"automate", "composition \"t\" {\n    instrument a: synth {\n        automate |",
     {"gain", "pan", "instrument", "reverb", "blend"}},
    {"effect presets", "composition \"t\" {\n    instrument a: synth {\n        effects {\n            reverb |",
     {"hall", "room"}},
    {"effects statement start", "composition \"t\" {\n    instrument a: synth {\n        effects {\n            |",
     {"bypass", "reverb", "blend"}},
    {"effects after a preset", "composition \"t\" {\n    bus b {\n        effects {\n            reverb hall |",
     {"reverb", "blend"}},
    {"arrow gives types", "fn f(x) -> Con|", {"ControlSignal"}},
    {"parameter type", "fn f(x: Dur|", {"Duration"}},
    {"let type", "let a: Pi|", {"Pitch"}},
    {"instrument block", "instrument Lead {\n    model synth\n    |",
     {"model", "preset", "graph", "cutoff", "osc", "osc.wave", "osc.detune", "env.attack", "env"}},
    {"track statement with patterns", "pattern riff() {\n}\ncomposition \"t\" {\n    instrument a: synth {\n        r|",
     {"rest", "repeat", "riff", "rhythm"}},
    {"stray brace keeps the top block", "}\n|", {"import", "const", "let", "fn", "pattern", "instrument", "composition"}},
    {"brace on its own line inherits", "composition \"t\" {\n    {\n        ke|", {"key"}},
    {"bend opens an automation block",
     "composition \"t\" {\n    instrument a: synth {\n        play C4 bend {\n            pl|", {}},
    {"track keywords outside the bend", "composition \"t\" {\n    instrument a: synth {\n        pl|", {"play"}},
    {"master statement", "composition \"t\" {\n    master {\n        |",
     {"sample_rate", "peak_limit", "gain", "effects", "automate"}},
    {"bus statement", "composition \"t\" {\n    bus b {\n        |",
     {"gain", "pan", "mute", "output", "send", "effects", "automate"}},
    {"audio statement", "composition \"t\" {\n    audio a {\n        c|", {"clip"}},
    {"pattern statement", "pattern p() {\n    st|", {"strum"}},
    {"no play modifiers inside a call", "composition \"t\" {\n    instrument a: synth {\n        play f(1, dur|",
     {}},
    {"graph statement", "instrument Lead {\n    model patch\n    graph {\n        |", {"node", "out"}},
    {"fn statement continues with words", "fn f(zeta) {\n    ze|", {"zeta"}},
};

// One fixture serves every case, so work kept from earlier queries is reused across cases. Each
// answer must still equal the whole expected list, order included.
TEST(Completion, GivesTheCasesInOrder) {
  ServicesFixture f;
  for (const CompletionCase& c : kExact) {
    const auto m = marked(c.source);
    EXPECT_EQ(labels(f.services.completions("main.tonvel", m.text, m.offset, f.loader)), c.expected)
        << c.name;
  }
}

// Cases whose answer continues with the general word lists: only the
// leading items are given.
const std::vector<CompletionCase> kLeading = {
    {"effect arguments", "composition \"t\" {\n    bus b {\n        effects {\n            reverb(|",
     {"size", "decay", "mix"}},
    {"effect arguments after a preset", "composition \"t\" {\n    bus b {\n        effects {\n            reverb hall(size: 1, |",
     {"size", "decay", "mix"}},
    {"effect with its own mix", "composition \"t\" {\n    bus b {\n        effects {\n            blend(|",
     {"mix"}},
    {"node ports", "instrument Lead {\n    model patch\n    graph {\n        node a = sine(|",
     {"freq", "phase", "note", "sine", "gain"}},
    {"group arguments", "instrument Lead {\n    model synth\n    osc saw(|", {"wave", "detune"}},
    {"user function arguments", "fn f(alpha, beta) {\n}\ncomposition \"t\" {\n    let x = f(1, |",
     {"alpha", "beta"}},
    {"play modifiers", "composition \"t\" {\n    instrument a: synth {\n        play C4 |",
     {"duration", "velocity", "tie", "bend", "normal", "legato", "staccato", "staccatissimo",
      "tenuto", "marcato", "accent", "pizzicato", "tremolo"}},
    {"graph words", "instrument Lead {\n    model patch\n    graph {\n        node a = |",
     {"note", "sine", "gain"}},
    {"note members", "instrument Lead {\n    model patch\n    graph {\n        node a = note.|",
     {"freq", "pitch", "velocity", "gate", "time"}},
    {"choice values", "instrument Lead {\n    model synth\n    osc.wave |", {"saw", "square"}},
};

// These answers go on past the listed labels, so only their leading part is compared.
TEST(Completion, ArgumentsAndExpressionWordsLeadTheList) {
  ServicesFixture f;
  for (const CompletionCase& c : kLeading) {
    const auto m = marked(c.source);
    auto got = labels(f.services.completions("main.tonvel", m.text, m.offset, f.loader));
    // The assert stops the test before resize would pad a short answer with empty labels. It also
    // ends the loop, so later cases go unchecked after a short one.
    ASSERT_GE(got.size(), c.expected.size()) << c.name;
    // Truncates to the expected count. For example, "group arguments" lists 2 labels, so only the
    // first two items returned for `osc saw(` are compared.
    got.resize(c.expected.size());
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// `zeta_c` is declared after the cursor and must not appear. The rest come nearest first: the let
// in the body, then the parameter, then the top-level const.
TEST(Completion, VisibleDefinitionsComeLastFirst) {
  ServicesFixture f;
  const auto m = marked(
      "const zeta_top = 1\n"
      "fn f(zeta_a) {\n"
      "    let zeta_b = 2\n"
      "    return zeta|\n"
      "    let zeta_c = 3\n"
      "}\n");
  const auto items = f.services.completions("main.tonvel", m.text, m.offset, f.loader);
  ASSERT_EQ(labels(items), (std::vector<std::string>{"zeta_b", "zeta_a", "zeta_top"}));
  // Fields are label, kind, detail and insert text. The detail of a let or const is its declaring
  // line, while a parameter's reads "parameter <name>".
  EXPECT_EQ(items[0], (Completion{"zeta_b", "variable", "let zeta_b = 2", "zeta_b"}));
  EXPECT_EQ(items[1], (Completion{"zeta_a", "variable", "parameter zeta_a", "zeta_a"}));
  EXPECT_EQ(items[2], (Completion{"zeta_top", "constant", "const zeta_top = 1", "zeta_top"}));
}

// The parameter `min` shares its name with a built-in. Only one item labelled "min" may come back,
// and it must be the parameter, in first place.
TEST(Completion, DefinitionHidesTheBuiltInOfItsName) {
  ServicesFixture f;
  const auto m = marked("fn f(min) {\n    return min|\n}\n");
  const auto items = f.services.completions("main.tonvel", m.text, m.offset, f.loader);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], (Completion{"min", "variable", "parameter min", "min"}));
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const Completion& c) { return c.label == "min"; }), 1);
}

TEST(Completion, BuiltInsConstantsAndWordsEndTheList) {
  ServicesFixture f;
  const auto m = marked("let a = ta|");
  const auto items = f.services.completions("main.tonvel", m.text, m.offset, f.loader);
  // `take` is a function, and its insert "take(" opens the call. `tau` is a constant whose detail
  // is "built-in".
  ASSERT_EQ(labels(items), (std::vector<std::string>{"take", "tau"}));
  EXPECT_EQ(items[0], (Completion{"take", "function", "take(xs: List, n: Number) -> List", "take("}));
  EXPECT_EQ(items[1], (Completion{"tau", "constant", "built-in", "tau"}));
  const auto t = marked("let a = tr|");
  // This order is not alphabetical, so the exact comparison pins down the order in which the
  // groups are joined.
  EXPECT_EQ(labels(f.services.completions("main.tonvel", t.text, t.offset, f.loader)),
            (std::vector<std::string>{"tritone", "triplet", "transpose", "true"}));
}

// Kinds, details and inserts of the registry-made items.
TEST(Completion, ItemsCarryTheirKindDetailAndInsert) {
  ServicesFixture f;
  // Returns a default Completion when nothing matches, so the EXPECT_EQ below fails cleanly
  // instead of reading an empty vector.
  auto first = [&](const char* source) {
    const auto m = marked(source);
    auto items = f.services.completions("main.tonvel", m.text, m.offset, f.loader);
    return items.empty() ? Completion{} : items.front();
  };
  // Finds an item by label for contexts where it is not first. A missing label gives a default
  // Completion that fails the comparison.
  auto named = [&](const char* source, std::string_view label) {
    const auto m = marked(source);
    for (auto& item : f.services.completions("main.tonvel", m.text, m.offset, f.loader)) {
      if (item.label == label) return item;
    }
    return Completion{};
  };
  EXPECT_EQ(first("instrument Lead {\n    model |"),
            (Completion{"synth", "engine", "Synthesizer — subtractive", "synth"}));
  // With an empty prefix after `instrument a:`, the first item is a catalogue instrument, and its
  // detail names its model.
  EXPECT_EQ(first("composition \"t\" {\n    instrument a: |"),
            (Completion{"GrandPiano", "instrument", "instrument GrandPiano (model piano)", "GrandPiano"}));
  // The same engine is described differently by context: after `model` the detail is "Synthesizer
  // — subtractive", but as a track base it is "Synthesizer (engine)".
  EXPECT_EQ(named("composition \"t\" {\n    instrument a: sy|", "synth"),
            (Completion{"synth", "engine", "Synthesizer (engine)", "synth"}));
  EXPECT_EQ(first("import |"), (Completion{"std.music", "module", "standard library", "std.music"}));
  EXPECT_EQ(first("import std.|"), (Completion{"music", "module", "std.music", "music"}));
  EXPECT_EQ(first("instrument Lead {\n    model synth\n    cut|"),
            (Completion{"cutoff", "parameter", "Hz in [20, 20000], default 1000 — filter cutoff", "cutoff"}));
  EXPECT_EQ(first("instrument Lead {\n    model synth\n    os|"),
            (Completion{"osc", "parameter", "slot", "osc"}));
  EXPECT_EQ(named("instrument Lead {\n    model synth\n    |", "osc.wave"),
            (Completion{"osc.wave", "parameter", "saw | square (default saw) — wave shape", "osc.wave"}));
  EXPECT_EQ(first("instrument Lead {\n    model synth\n    env|"),
            (Completion{"env.attack", "parameter", "s in [0, 10], default 0.01 — attack time", "env.attack"}));
  // Argument names insert with ": " appended ("detune: ", and likewise "mix: ", "freq: ", "alpha:
  // "). The detail gives unit, range and default.
  EXPECT_EQ(first("instrument Lead {\n    model synth\n    osc saw(det|"),
            (Completion{"detune", "parameter", "st in [-12, 12], default 0.25 — detune", "detune: "}));
  EXPECT_EQ(first("composition \"t\" {\n    bus b {\n        effects {\n            reverb(mi|"),
            (Completion{"mix", "parameter", "dry/wet in [0, 1], default 0.25", "mix: "}));
  EXPECT_EQ(first("composition \"t\" {\n    bus b {\n        effects {\n            rev|"),
            (Completion{"reverb", "effect", "Reverb — Room reflections.", "reverb"}));
  EXPECT_EQ(first("composition \"t\" {\n    bus b {\n        effects {\n            |"),
            (Completion{"bypass", "keyword", "declare the effect bypassed", "bypass"}));
  // Automation targets insert with a trailing "." ("blend.", "instrument.") so a parameter name
  // can follow.
  EXPECT_EQ(first("composition \"t\" {\n    bus b {\n        automate bl|"),
            (Completion{"blend", "effect", "blend.<parameter>", "blend."}));
  EXPECT_EQ(first("composition \"t\" {\n    bus b {\n        automate ins|"),
            (Completion{"instrument", "parameter", "instrument.<parameter>", "instrument."}));
  EXPECT_EQ(first("composition \"t\" {\n    bus b {\n        output |\n    }\n}\n"),
            (Completion{"b", "bus", "bus b", "b"}));
  EXPECT_EQ(first("instrument Lead {\n    model patch\n    graph {\n        node a = sine(|"),
            (Completion{"freq", "parameter", "Hz — frequency", "freq: "}));
  // A patch node inserts as "sine(", like built-in functions and patterns do.
  EXPECT_EQ(first("instrument Lead {\n    model patch\n    graph {\n        node a = si|"),
            (Completion{"sine", "node", "source — A pure tone.", "sine("}));
  EXPECT_EQ(first("instrument Lead {\n    model patch\n    graph {\n        node a = no|"),
            (Completion{"note", "value", "note.freq, note.pitch, note.velocity, note.gate, note.time", "note"}));
  EXPECT_EQ(first("instrument Lead {\n    model synth\n    osc.wave sq|"),
            (Completion{"square", "value", "choice of osc.wave", "square"}));
  EXPECT_EQ(first("composition \"t\" {\n    instrument a: synth {\n        play C4 dur|"),
            (Completion{"duration", "keyword", "play modifier", "duration"}));
  EXPECT_EQ(named("composition \"t\" {\n    instrument a: synth {\n        ar|", "arpeggio"),
            (Completion{"arpeggio", "pattern", "pattern arpeggio(notes: List<Pitch>, step: Duration = 1/8, vel: Velocity = 0.8)", "arpeggio("}));
  EXPECT_EQ(first("fn f(alpha) {\n}\nlet x = f(|"),
            (Completion{"alpha", "parameter", "argument", "alpha: "}));
  EXPECT_EQ(first("let a = [1].mi|"), (Completion{"midi", "value", "Pitch: MIDI number", "midi"}));
}

// A title with "é" and an emoji before the cursor answers as in ASCII, and
// offsets inside a character or past the end never fail.
TEST(Completion, MultiByteTextAndOutOfRangeOffsets) {
  ServicesFixture f;
  const auto ascii = marked("composition \"Cafe xx\" {\n    key d|");
  // "Café 🎵" is 10 bytes against 7 for "Cafe xx", so the cursor offsets differ. The whole
  // Completion lists must still match.
  const auto utf8 = marked("composition \"Café 🎵\" {\n    key d|");
  const auto a = f.services.completions("main.tonvel", ascii.text, ascii.offset, f.loader);
  EXPECT_EQ(f.services.completions("main.tonvel", utf8.text, utf8.offset, f.loader), a);
  EXPECT_EQ(labels(a), (std::vector<std::string>{"Db", "D"}));

  // Past the end counts as the end.
  const std::string text = "composition \"t\" {\n    key d";
  // The text ends in "key d", and an offset far past its end is treated as its end. That gives
  // prefix "d" and the same Db, D answer.
  EXPECT_EQ(f.services.completions("main.tonvel", text, 1000000, f.loader), a);

  // Inside the emoji (4 bytes) the prefix is empty: the cursor is inside a
  // string, after the composition's opening words, so the value lists follow.
  const std::string title = "composition \"🎵";
  // "composition " is 12 bytes and the quote is byte 12, so the emoji fills bytes 13–16 and the
  // text ends at 17. Offset 14 falls inside the emoji, and 17 is just after it.
  const auto inside = f.services.completions("main.tonvel", title, 14, f.loader);
  const auto after = f.services.completions("main.tonvel", title, 17, f.loader);
  EXPECT_EQ(inside, after);
}

}  // namespace
}  // namespace tonvel_compiler::services

// Name resolution: the symbol index (definitions, hover texts, references,
// lookups at both ends of a name) and the S2001 / S2005 / S2013 reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyze_fixture.hpp"
#include "tonvel_semantics/analyze.hpp"
#include "tonvel_semantics/resolve/resolve.hpp"
#include "tonvel_testing/diagnostics.hpp"

namespace tonvel_semantics {
namespace {

using resolve::DefKind;
using testing::at;
using testing::load;
using testing::small_registry;

// Keeps the module set alive next to the resolution, because definitions and references point into
// its files by file id and offset.
struct Resolved {
  std::shared_ptr<const modules::ModuleSet> set;
  resolve::Resolution result;

  // The first definition of that name and kind made in the entry file.
  const resolve::Def* def(std::string_view name, DefKind kind) const {
    // A linear scan that returns the first match; the file == 0 test leaves out same-named
    // definitions from the standard modules.
    for (const auto& d : result.index.defs) {
      if (d.name == name && d.kind == kind && d.name_span.file == 0) return &d;
    }
    return nullptr;
  }
  // The id is the definition's position in index.defs, found by pointer difference; a missing name
  // fails the test and yields UINT32_MAX.
  uint32_t id(std::string_view name, DefKind kind) const {
    const resolve::Def* d = def(name, kind);
    EXPECT_NE(d, nullptr) << name;
    return d ? static_cast<uint32_t>(d - result.index.defs.data()) : UINT32_MAX;
  }
  // Each diagnostic is turned into a "code message" line for compact failure output.
  std::vector<std::string> codes() const { return tonvel_testing::diagnostic_lines(result.diagnostics); }
};

// Loads the source with the standard modules, collects the globals, and resolves against the small
// test registry with the default diagnostic cap.
Resolved resolve_source(std::string source) {
  Resolved r;
  r.set = load(std::move(source));
  // Diagnostics from collecting globals go to a scratch list that is dropped, so
  // result.diagnostics holds only the resolver's own reports.
  std::vector<tonvel_ir::diag::Diagnostic> scratch;
  auto globals = collect_globals(*r.set, scratch);
  r.result = resolve::resolve(*r.set, *small_registry(), globals, Limits{}.max_diagnostics);
  return r;
}

// Holds at least one definition of every kind the hover test checks: constants from let and const,
// functions with and without types, parameters, locals, a loop variable, a pattern, instruments
// with a base, a model or a graph, a node, a composition, a bus and tracks.
const std::string kHoverSource = R"(let base_len = 1/4 + 1/8
const root = C4
fn shape(notes: List<Pitch>, step: Duration = 1/8) -> List<Pitch> {
    let local_v = step * 2
    const local_c = 3
    for n in notes {
        play n
    }
    return notes
}
fn plain(x) {
    return x
}
pattern riff(count: Number = 4) {
    rest count
}
instrument Derived: Lead {
}
instrument Lead {
    model synth
    preset warm
}
instrument Bare {
    graph {
        node osc = osc(freq: note.freq)
        out osc * 0.5
    }
}
composition "Demo Song" {
    bus verb { }
    instrument piano: Lead {
    }
    audio drums {
    }
}
)";

// Each definition's detail is its hover text: declarations show their source up to the body,
// parameters show their type but not their default, an instrument with a model shows "(model
// synth)" but not its preset, and a loop variable names what it loops over.
TEST(SymbolIndex, HoverTextsFollowTheTemplates) {
  const Resolved r = resolve_source(kHoverSource);
  EXPECT_TRUE(r.result.diagnostics.empty()) << ::testing::PrintToString(r.codes());
  struct Case {
    std::string_view name;
    DefKind kind;
    std::string_view detail;
  };
  const Case cases[] = {
      {"base_len", DefKind::Constant, "let base_len = 1/4 + 1/8"},
      {"root", DefKind::Constant, "const root = C4"},
      {"shape", DefKind::Function,
       "fn shape(notes: List<Pitch>, step: Duration = 1/8) -> List<Pitch>"},
      {"plain", DefKind::Function, "fn plain(x)"},
      {"notes", DefKind::Parameter, "parameter notes: List<Pitch>"},
      {"x", DefKind::Parameter, "parameter x"},
      {"local_v", DefKind::Variable, "let local_v = step * 2"},
      {"local_c", DefKind::Constant, "const local_c = 3"},
      {"n", DefKind::Variable, "loop variable n in notes"},
      {"riff", DefKind::Pattern, "pattern riff(count: Number = 4)"},
      {"Derived", DefKind::Instrument, "instrument Derived: Lead"},
      {"Lead", DefKind::Instrument, "instrument Lead (model synth)"},
      {"Bare", DefKind::Instrument, "instrument Bare"},
      {"osc", DefKind::Node, "node osc = osc(freq: note.freq)"},
      {"Demo Song", DefKind::Composition, "composition \"Demo Song\""},
      {"verb", DefKind::Bus, "bus verb"},
      {"piano", DefKind::Track, "instrument piano: Lead"},
      {"drums", DefKind::Track, "audio drums"},
  };
  // Each expected definition must be found in the entry file before its detail is compared.
  for (const Case& c : cases) {
    const resolve::Def* d = r.def(c.name, c.kind);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->detail, c.detail) << c.name;
  }
}

TEST(SymbolIndex, OwnersScopesAndSpans) {
  // Locals are owned by the function that declares them and scoped to its span, buses and tracks
  // by the composition, and graph nodes by their instrument; top-level definitions have neither
  // owner nor scope.
  const Resolved r = resolve_source(kHoverSource);
  const auto& defs = r.result.index.defs;
  const std::string& src = kHoverSource;
  const uint32_t shape = r.id("shape", DefKind::Function);
  const resolve::Def& step = defs[r.id("step", DefKind::Parameter)];
  EXPECT_EQ(step.owner, shape);
  EXPECT_EQ(step.scope, defs[shape].span);
  EXPECT_EQ(step.span.start, at(src, "step: Duration"));
  // A parameter's span covers its name, its type and its default.
  EXPECT_EQ(src.substr(step.span.start, step.span.end - step.span.start), "step: Duration = 1/8");

  const resolve::Def& loop = defs[r.id("n", DefKind::Variable)];
  EXPECT_EQ(loop.owner, shape);
  EXPECT_EQ(loop.span, loop.name_span);  // a loop variable's span is its name

  const resolve::Def& comp = defs[r.id("Demo Song", DefKind::Composition)];
  EXPECT_FALSE(comp.owner.has_value());
  EXPECT_FALSE(comp.scope.has_value());
  // A composition's name span starts at the opening quote of its string name.
  EXPECT_EQ(comp.name_span.start, at(src, "\"Demo Song\""));
  const uint32_t comp_id = r.id("Demo Song", DefKind::Composition);
  EXPECT_EQ(defs[r.id("verb", DefKind::Bus)].owner, comp_id);
  EXPECT_EQ(defs[r.id("verb", DefKind::Bus)].scope, comp.span);
  EXPECT_EQ(defs[r.id("piano", DefKind::Track)].owner, comp_id);
  EXPECT_EQ(defs[r.id("osc", DefKind::Node)].owner, r.id("Bare", DefKind::Instrument));

  const resolve::Def& top = defs[r.id("base_len", DefKind::Constant)];
  EXPECT_FALSE(top.owner.has_value());
  EXPECT_FALSE(top.scope.has_value());
  // A top-level let's span is the whole declaration without the trailing newline.
  EXPECT_EQ(src.substr(top.span.start, top.span.end - top.span.start), "let base_len = 1/4 + 1/8");
}

TEST(SymbolIndex, TopLevelDefinitionsComeFirstInFileOrder) {
  // Checks that definitions without an owner come first, sorted by file and then by offset of
  // their names.
  const Resolved r = resolve_source(kHoverSource);
  const auto& defs = r.result.index.defs;
  // Standard definitions (files 1-3) sort after the entry file (0); every
  // top-level definition precedes the locals made by the walk.
  bool seen_local = false;
  std::pair<uint32_t, uint32_t> last{0, 0};
  for (const auto& d : defs) {
    // The composition is counted with the locals even though it has no owner, so every other
    // top-level definition must precede it.
    const bool top = !d.owner && d.kind != DefKind::Composition;
    if (!top) {
      seen_local = true;
      continue;
    }
    EXPECT_FALSE(seen_local) << d.name;
    std::pair<uint32_t, uint32_t> key{d.name_span.file, d.name_span.start};
    EXPECT_LE(last, key) << d.name;
    last = key;
  }
  // base_len is the first name in the entry file, and file 0 sorts before the standard files.
  EXPECT_EQ(defs.front().name, "base_len");
}

// definition_at(file, offset) finds the definition whose name, or a reference to it, covers the
// offset, with both ends included so a cursor just after a name still counts.
TEST(SymbolIndex, DefinitionAtBothEndsAndReferences) {
  const std::string src = R"(fn twice(value) {
    return value * 2
}
const answer = twice(21) + twice(value: 1)
)";
  const Resolved r = resolve_source(src);
  ASSERT_TRUE(r.result.diagnostics.empty()) << ::testing::PrintToString(r.codes());
  const auto& index = r.result.index;
  const uint32_t twice = r.id("twice", DefKind::Function);
  const uint32_t value = r.id("value", DefKind::Parameter);

  // At the definition's name: start, end (cursor just after), and outside.
  const uint32_t def_at = at(src, "twice");
  EXPECT_EQ(index.definition_at(0, def_at), twice);
  // def_at + 5 is the offset just past the five letters of "twice".
  EXPECT_EQ(index.definition_at(0, def_at + 5), twice);
  // On a use, both ends.
  const uint32_t use = at(src, "value * 2");
  EXPECT_EQ(index.definition_at(0, use), value);
  EXPECT_EQ(index.definition_at(0, use + 5), value);
  // at(src, "twice", 1) is the second occurrence, the first call.
  const uint32_t call = at(src, "twice", 1);
  EXPECT_EQ(index.definition_at(0, call), twice);
  EXPECT_EQ(index.definition_at(0, call + 5), twice);
  // Nothing at a number, or in another file at the same offset.
  EXPECT_EQ(index.definition_at(0, at(src, "21") + 1), std::nullopt);
  // Offsets are compared only within the given file, so the same offset in file 1 does not give
  // the entry's function.
  EXPECT_NE(index.definition_at(1, def_at), twice);

  // The two calls, not the definition; a named argument is not a use.
  const auto refs = index.references_to(twice);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].start, call);
  EXPECT_EQ(refs[1].start, at(src, "twice", 2));
  ASSERT_EQ(index.references_to(value).size(), 1u);
  EXPECT_EQ(index.references_to(value)[0].start, use);
}

TEST(SymbolIndex, ReferenceWinsOverDefinitionSharingTheSpan) {
  // A hand-built index in which a reference to def 1 sits on the same span 5..8 as def 0's name,
  // with def 1's name at 0..3.
  resolve::SymbolIndex index;
  index.defs.resize(2);
  index.defs[0].name_span = {0, 5, 8};
  index.defs[1].name_span = {0, 0, 3};
  index.refs.push_back({1, {0, 5, 8}});
  // Offsets 6 and 8 lie in the shared span, and the reference wins, giving def 1 instead of def 0.
  EXPECT_EQ(index.definition_at(0, 6), 1u);
  EXPECT_EQ(index.definition_at(0, 8), 1u);
  // Offset 3 is the end of def 1's own name at 0..3, so the end is inclusive there as well.
  EXPECT_EQ(index.definition_at(0, 3), 0u + 1u);  // the name of def 1 itself
  // Offset 4 lies between the two spans and matches nothing.
  EXPECT_EQ(index.definition_at(0, 4), std::nullopt);
  EXPECT_EQ(index.definition_at(2, 6), std::nullopt);
  // The JSON name of a kind is lowercase, the debug name is the enumerator's name, and Node has
  // the value 8.
  EXPECT_EQ(resolve::def_kind_json(DefKind::Composition), "composition");
  EXPECT_EQ(resolve::def_kind_debug(DefKind::Parameter), "Parameter");
  EXPECT_EQ(static_cast<int>(DefKind::Node), 8);
}

TEST(SymbolIndex, CompositionNamesBusesTracksAndGraphNodes) {
  // Two buses share the name verb and the graph calls an unknown node kind mystery; neither is
  // reported here.
  const std::string src = R"(instrument Pad {
    graph {
        node mix = first + second
        node first = osc(freq: note.freq)
        node second = mystery(first)
        out mix
    }
}
composition "A" {
    instrument lead: Pad {
        send verb -6dB
        output verb
    }
    bus verb { }
    bus verb { }
    bus sub { output verb }
}
)";
  const Resolved r = resolve_source(src);
  EXPECT_TRUE(r.result.diagnostics.empty()) << ::testing::PrintToString(r.codes());
  const auto& index = r.result.index;
  // Nodes may name nodes written after them.
  EXPECT_EQ(index.definition_at(0, at(src, "first +")), r.id("first", DefKind::Node));
  EXPECT_EQ(index.definition_at(0, at(src, "second\n")), r.id("second", DefKind::Node));
  EXPECT_EQ(index.definition_at(0, at(src, "first)")), r.id("first", DefKind::Node));
  // The track's instrument.
  EXPECT_EQ(index.definition_at(0, at(src, "Pad {", 1)), r.id("Pad", DefKind::Instrument));
  // send and output name the later of two buses of one name, even from a
  // track written before the buses.
  uint32_t later = UINT32_MAX;
  // Finds the last bus named verb by keeping the highest index.
  for (uint32_t i = 0; i < index.defs.size(); ++i) {
    if (index.defs[i].name == "verb" && index.defs[i].kind == DefKind::Bus) later = i;
  }
  ASSERT_NE(later, r.id("verb", DefKind::Bus));
  const auto refs = index.references_to(later);
  // Three uses: the output of bus sub, the track's send, and the track's output.
  ASSERT_EQ(refs.size(), 3u);
  // Bus bodies are resolved before the tracks.
  EXPECT_EQ(refs[0].start, at(src, "output verb", 1) + 7);
  EXPECT_EQ(refs[1].start, at(src, "verb -6dB"));
  EXPECT_EQ(refs[2].start, at(src, "output verb") + 7);
  // The first verb bus gets no references once the later one takes the name.
  EXPECT_TRUE(index.references_to(r.id("verb", DefKind::Bus)).empty());
}

TEST(SymbolIndex, FileWithSyntaxErrorIsIndexedButSilent) {
  // Holds unknown names and an unfinished expression; a file with syntax errors still gets its
  // definitions and references indexed.
  const std::string src = R"(const good = unknown_thing + 1
fn f(a) { return a + missing }
const broken = (1 +
const later = good
)";
  const Resolved r = resolve_source(src);
  EXPECT_TRUE(r.set->files[0].parsed->has_errors());
  // No S2001 is reported for unknown_thing or missing, because resolution reports nothing for a
  // file that failed to parse.
  EXPECT_TRUE(r.result.diagnostics.empty()) << ::testing::PrintToString(r.codes());
  EXPECT_EQ(r.result.index.definition_at(0, at(src, "good", 1)), r.id("good", DefKind::Constant));
  EXPECT_EQ(r.result.index.definition_at(0, at(src, "a +")), r.id("a", DefKind::Parameter));
}

// One table row: a label shown when the row fails, a complete source, and the diagnostics it must
// produce in order, as pairs of "code message" and help text.
struct DiagCase {
  const char* label;
  std::string source;
  // "code message", and the help when one is expected.
  std::vector<std::pair<std::string, std::string>> expected;
};

TEST(Resolve, ReportsUnknownNamesAndMisfittingCalls) {
  // Functions with two required parameters, one required parameter, and one required plus one
  // default, for the argument-count rows.
  const std::string fns = "fn two(a, b) { return a }\nfn one(a) { return a }\n"
                          "fn opt(a, b = 1) { return a }\n";
  // Some rows fix what is not reported: a let cannot see itself, a default cannot see other
  // parameters but can see a top-level constant, and outputs or sends to undeclared buses,
  // reassigning a top-level name, bare words as whole effect arguments or settings, and arguments
  // given twice pass resolution. Only one S2005 is given per call, and S2013 is given once for
  // each extra repeat.
  const DiagCase cases[] = {
      {"let uses itself", "fn f() {\n let x = x + 1\n return x\n}\n",
       {{"S2001 unknown name 'x'", "did you mean 'f'?"}}},
      {"default names a parameter", "fn f(a, b = a) { return b }\n",
       {{"S2001 unknown name 'a'", "did you mean 'f'?"}}},
      {"default names a top-level constant", "const a = 1\nfn f(a, b = a) { return b }\n", {}},
      {"too many positional (plural)", fns + "const r = two(1, 2, 3)\n",
       {{"S2005 function 'two' takes 2 arguments, but 3 were given", "signature: two(a, b)"}}},
      {"too many positional (singular)", fns + "const r = one(1, 2)\n",
       {{"S2005 function 'one' takes 1 argument, but 2 were given", "signature: one(a)"}}},
      {"misspelt named argument", fns + "const r = opt(1, bb: 2)\n",
       {{"S2005 unknown parameter of function 'opt' 'bb'", "did you mean 'b'?"}}},
      {"missing required", fns + "const r = opt(b: 2)\n",
       {{"S2005 function 'opt' is missing its argument 'a'", "signature: opt(a, b = 1)"}}},
      {"positional fills the first", fns + "const r = opt(1)\n", {}},
      {"given twice is left to evaluation", fns + "const r = opt(1, a: 2)\n", {}},
      {"pattern word", "pattern p(n) { rest n }\ncomposition \"c\" { p() }\n",
       {{"S2005 pattern 'p' is missing its argument 'n'", "signature: p(n)"}}},
      {"unknown function with suggestion", "const r = lenn([1])\n",
       {{"S2001 unknown function 'lenn'", "did you mean 'len'?"}}},
      {"built-in function and constants", "const r = len([pi, tau, on, major, maj7])\n", {}},
      {"bare word in effect and setting", R"(composition "c" {
    audio a {
        effects { reverb(room: hall) }
        pan center
    }
})",
       {}},
      {"bare word inside a sum", R"(composition "c" {
    audio a {
        effects { reverb(room: hall + 1) }
    }
})",
       {{"S2001 unknown name 'hall'", "did you mean 'half'?"}}},
      {"output of an undeclared bus", "composition \"c\" {\n audio a { output nowhere }\n}\n", {}},
      {"send to an undeclared bus", "composition \"c\" {\n audio a { send nowhere }\n}\n", {}},
      {"assign to an unknown local", "fn f() {\n nope = 1\n}\n",
       {{"S2001 unknown name 'nope'", ""}}},
      {"assign to a top-level name", "const k = 1\nfn f() {\n k = 2\n}\n", {}},
      {"unknown base instrument", "instrument I: synt { }\n",
       {{"S2001 unknown instrument 'synt'", "did you mean 'synth'?"}}},
      {"engine base", "instrument I: synth { }\n", {}},
      {"graph: note and unknown callee", R"(instrument I {
    graph {
        node a = wobble(note.freq, note)
        out a
    }
})",
       {}},
      {"graph: unknown plain name", "instrument I {\n graph {\n  node a = osc(freq: nope)\n  out a\n }\n}\n",
       {{"S2001 unknown name 'nope'", ""}}},
      {"one S2005 per call", fns + "const r = two(1, 2, 3, zz: 4)\n",
       {{"S2005 function 'two' takes 2 arguments, but 4 were given", "signature: two(a, b)"}}},
      {"repeated parameter", "fn f(a, a) { return a }\n",
       {{"S2013 parameter 'a' is declared twice", ""}}},
      {"repeated parameter with a default", "fn f(a, b, a = 1) { return a }\nconst r = f(60, 1)\n",
       {{"S2013 parameter 'a' is declared twice", ""}}},
      {"repeated pattern parameter, reported once per repeat",
       "pattern p(n, n, n) { rest n }\n",
       {{"S2013 parameter 'n' is declared twice", ""}, {"S2013 parameter 'n' is declared twice", ""}}},
      {"arguments of an unknown function are resolved", "const r = nothing(alsonot)\n",
       {{"S2001 unknown function 'nothing'", ""}, {"S2001 unknown name 'alsonot'", ""}}},
  };
  for (const DiagCase& c : cases) {
    const Resolved r = resolve_source(c.source);
    // Each row must parse without errors, so every diagnostic compared comes from resolution.
    ASSERT_FALSE(r.set->files[0].parsed->has_errors())
        << c.label << ": " << r.set->files[0].parsed->diagnostics.front().message;
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& d : r.result.diagnostics) {
      // A diagnostic without help is compared as an empty string.
      got.emplace_back(d.code + " " + d.message, d.suggestion.value_or(""));
    }
    EXPECT_EQ(got, c.expected) << c.label;
  }
}

TEST(Resolve, RepeatedParameterPointsAtBothNames) {
  const std::string source = "fn f(a, b, a = 1) { return a }\n";
  const Resolved r = resolve_source(source);
  ASSERT_EQ(r.result.diagnostics.size(), 1u);
  const auto& d = r.result.diagnostics.front();
  EXPECT_EQ(d.code, "S2013");
  // The report points at the second a, the one with the default, one byte wide.
  EXPECT_EQ(d.span.start, source.find("a = 1"));
  EXPECT_EQ(d.span.end, d.span.start + 1);
  ASSERT_EQ(d.related.size(), 1u);
  // The first declaration is attached as a related location at the "a," in the parameter list.
  EXPECT_EQ(d.related[0].span.start, source.find("a,"));
  EXPECT_EQ(d.related[0].message, "first declaration of 'a'");
}

TEST(Resolve, SuggestionCarriesAFixOverTheName) {
  const std::string src = "const tempo_a = 1\nconst r = tempo_b + 1\n";
  const Resolved r = resolve_source(src);
  ASSERT_EQ(r.result.diagnostics.size(), 1u);
  const auto& d = r.result.diagnostics[0];
  EXPECT_EQ(d.span.start, at(src, "tempo_b"));
  EXPECT_EQ(d.span.end, at(src, "tempo_b") + 7);
  ASSERT_TRUE(d.fix.has_value());
  EXPECT_EQ(d.fix->title, "replace with 'tempo_a'");
  EXPECT_EQ(d.fix->replacement, "tempo_a");
  // The fix replaces exactly the span of the unknown name with the suggested one.
  EXPECT_EQ(d.fix->span, d.span);

  // A misspelt named argument gets a fix too, and its span starts at the argument's label.
  const std::string call = "fn f(count) { return count }\nconst r = f(cout: 1)\n";
  const Resolved c = resolve_source(call);
  ASSERT_EQ(c.result.diagnostics.size(), 1u);
  ASSERT_TRUE(c.result.diagnostics[0].fix.has_value());
  EXPECT_EQ(c.result.diagnostics[0].fix->replacement, "count");
  EXPECT_EQ(c.result.diagnostics[0].span.start, at(call, "cout"));
}

TEST(Resolve, ScopesShadowAndEnd) {
  // The top-level v is shadowed by f's let v = 2, which the if block shadows again; inner in g is
  // declared inside a block and ends with it.
  const std::string src = R"(const v = 1
fn f() {
    let v = 2
    if true {
        let v = 3
        play v
    }
    return v
}
fn g() {
    if true { let inner = 1 }
    return inner
}
)";
  const Resolved r = resolve_source(src);
  ASSERT_EQ(r.codes(), std::vector<std::string>{"S2001 unknown name 'inner'"});
  const auto& index = r.result.index;
  // Adding 5 moves from the start of "play v" to the v; adding 7 does the same for "return v".
  const auto v_inner = index.definition_at(0, at(src, "play v") + 5);
  const auto v_return = index.definition_at(0, at(src, "return v") + 7);
  ASSERT_TRUE(v_inner && v_return);
  EXPECT_EQ(index.defs[*v_inner].detail, "let v = 3");
  // After the block closes, v resolves to the let v = 2 of the function body again.
  EXPECT_EQ(index.defs[*v_return].detail, "let v = 2");
}

// A chain of 50000 additions nests the expression 50000 levels deep, so resolution must finish on
// the normal stack.
TEST(Resolve, LongOperatorChainsDoNotExhaustTheStack) {
  std::string src = "const one = 1\nconst total = one";
  for (int i = 0; i < 50000; ++i) src += " + one";
  src += "\n";
  const Resolved r = resolve_source(src);
  // The test is skipped, not failed, when the parser refuses such a long chain.
  if (r.set->files[0].parsed->has_errors()) GTEST_SKIP() << "the parser refuses the chain";
  EXPECT_TRUE(r.result.diagnostics.empty());
  // 50001 references: the first one plus one for each of the 50000 added terms.
  EXPECT_EQ(r.result.index.references_to(r.id("one", DefKind::Constant)).size(), 50001u);
}

}  // namespace
}  // namespace tonvel_semantics

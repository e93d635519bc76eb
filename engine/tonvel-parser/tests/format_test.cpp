// The source formatter: refusal, canonical layout, blank lines and comments.

#include <gtest/gtest.h>

#include "json_support.hpp"
#include "test_support.hpp"
#include "tonvel_parser/format.hpp"

namespace tonvel_parser::testing {
namespace {

// The tree's document with every span member removed.
std::string tree_without_spans(const ast::File& file) {
  // Walks the document with an explicit stack of pointers. The span members are erased from each
  // object before its children are pushed, so removed members are never visited. The comparison
  // therefore sees only the tree's shape and values.
  Json doc = to_json(file);
  std::vector<Json*> pending{&doc};
  while (!pending.empty()) {
    Json* j = pending.back();
    pending.pop_back();
    if (j->is_object()) {
      j->erase("span");
      j->erase("tonic_span");
    }
    if (j->is_structured()) {
      for (auto& child : *j) pending.push_back(&child);
    }
  }
  return doc.dump();
}

// On refusal, this records a non-fatal failure with the first diagnostic's message. It then
// returns an empty string, so the caller's equality check fails too, instead of the test stopping.
std::string fmt_ok(std::string_view src) {
  auto r = format::format(src);
  if (!r) {
    ADD_FAILURE() << "refused: " << src << "\n" << r.error().at(0).message;
    return "";
  }
  return *r;
}

// `name` becomes the test instance's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct LayoutCase {
  const char* name;
  const char* input;
  const char* output;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// The second check feeds the expected output back in. A layout that changed on a second pass would
// fail here even when the first pass matched.
TEST_P(Layout, Formats) {
  EXPECT_EQ(fmt_ok(GetParam().input), GetParam().output);
  // Canonical text is a fixed point.
  EXPECT_EQ(fmt_ok(GetParam().output), GetParam().output);
}

// Among the rules these rows fix: blank-line runs collapse to one, and no blank line follows `{`
// or precedes `}`. One-line blocks expand to one statement per line with four-space indentation.
// Comments inside a construct printed on one line move after it. A trailing comment sits two
// spaces after the code. Implied defaults are written out, such as `key D major` and `pattern
// p()`. Output always ends with a newline unless it is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"Empty", "", ""},
        LayoutCase{"OnlyWhitespace", "\n\n  \n", ""},
        LayoutCase{"VersionAndImports", "tonvel   0.10\nimport   std . music", "tonvel 0.10\nimport std.music\n"},
        LayoutCase{"BlankLinesCollapse",
                   "\n\nlet a = 1\n\n\n\nlet b = 2\nlet c = 3\n",
                   "let a = 1\n\nlet b = 2\nlet c = 3\n"},
        LayoutCase{"NoBlankAfterOpenOrBeforeClose",
                   "composition \"t\" {\n\n\n  play C4\n\n\n}\n",
                   "composition \"t\" {\n    play C4\n}\n"},
        LayoutCase{"EffectsOneLineBecomesThree",
                   "composition \"t\" {\nbus hall { effects { reverb hall(mix: 0.2) } }\n}",
                   "composition \"t\" {\n    bus hall {\n        effects {\n            reverb hall(mix: 0.2)\n"
                   "        }\n    }\n}\n"},
        LayoutCase{"EmptyBlock", "composition \"t\" { sequence { } }",
                   "composition \"t\" {\n    sequence {\n    }\n}\n"},
        LayoutCase{"TrailingComment", "let a = 1   // one\nlet b = 2 /* two */\n",
                   "let a = 1  // one\nlet b = 2  /* two */\n"},
        LayoutCase{"OwnLineCommentIndented",
                   "composition \"t\" {\n// lead\n  play C4\n      // inner\n}\n",
                   "composition \"t\" {\n    // lead\n    play C4\n    // inner\n}\n"},
        LayoutCase{"CommentAfterOpeningBrace",
                   "composition \"t\" { // header\n  play C4\n}",
                   "composition \"t\" {  // header\n    play C4\n}\n"},
        LayoutCase{"CommentsAfterLastItem", "let a = 1\n\n\n// end\n// really\n",
                   "let a = 1\n\n// end\n// really\n"},
        LayoutCase{"CommentsOnly", "// a\n\n\n\n// b\n/* c */", "// a\n\n// b\n/* c */\n"},
        LayoutCase{"CommentInsideOneLineConstruct",
                   "let a = f(1, /* x */ 2)\nlet b = [1,\n  // y\n  2]\n",
                   "let a = f(1, 2)  /* x */\nlet b = [1, 2]\n// y\n"},
        // A blank line comes only from the source between two elements;
        // a comment moved out of an element brings none with it.
        LayoutCase{"MovedTrailingCommentAddsNoBlankLine",
                   "let x = [\n    1, // one\n    2\n]\nlet y = 1",
                   "let x = [1, 2]  // one\nlet y = 1\n"},
        LayoutCase{"MovedOwnLineCommentAddsNoBlankLine",
                   "let b = [1,\n// y\n\n2]\nlet c = 1\n",
                   "let b = [1, 2]\n// y\nlet c = 1\n"},
        LayoutCase{"MovedCommentKeepsTheSourceBlankLine",
                   "let x = [\n    1, // one\n    2\n]\n\nlet y = 1",
                   "let x = [1, 2]  // one\n\nlet y = 1\n"},
        // A line comment ends its line: one moved after another would
        // merge with it, so each keeps a line of its own.
        LayoutCase{"EveryElementEndsWithALineComment",
                   "let x = [\n    1, // a\n    2, // b\n    3 /* c */\n]\n",
                   "let x = [1, 2, 3]  // a\n// b\n/* c */\n"},
        LayoutCase{"BlockThenLineCommentShareTheLine",
                   "let x = [1, /* a */\n    2 // b\n]\n",
                   "let x = [1, 2]  /* a */  // b\n"},
        LayoutCase{"MovedCommentInBlock",
                   "composition \"t\" {\n  play [C4, // low\n    E4]\n  rest 1\n}\n",
                   "composition \"t\" {\n    play [C4, E4]  // low\n    rest 1\n}\n"},
        LayoutCase{"ElseIfChain",
                   "composition \"t\" {\nif a { play C4 } else if b { rest 1 } else if c { } else { rest 2 }\n}",
                   "composition \"t\" {\n    if a {\n        play C4\n    } else if b {\n        rest 1\n"
                   "    } else if c {\n    } else {\n        rest 2\n    }\n}\n"},
        LayoutCase{"BracedElseStaysABlock",
                   "composition \"t\" {\nif a { } else { if b { } }\n}",
                   "composition \"t\" {\n    if a {\n    } else {\n        if b {\n        }\n    }\n}\n"},
        LayoutCase{"CommentInsideIfBranches",
                   "composition \"t\" {\nif a {\n  play C4\n  // end of then\n} else {\n  // in else\n}\n}",
                   "composition \"t\" {\n    if a {\n        play C4\n        // end of then\n    } else {\n"
                   "        // in else\n    }\n}\n"},
        LayoutCase{"GraphKeepsOutBetweenNodes",
                   "instrument I {\ngraph {\nnode a = saw()\nout a * b\nnode b = adsr()\n}\n}",
                   "instrument I {\n    graph {\n        node a = saw()\n        out a * b\n"
                   "        node b = adsr()\n    }\n}\n"},
        LayoutCase{"EffectParenthesesAndSlots",
                   "instrument I: Base {\nosc saw()\nmodel  synth\n}\ncomposition \"t\" {\neffects { eq(), bypass delay }\n}",
                   "instrument I: Base {\n    osc saw()\n    model synth\n}\ncomposition \"t\" {\n"
                   "    effects {\n        eq\n        bypass delay\n    }\n}\n"},
        LayoutCase{"StatementForms",
                   "composition \"t\" {\n"
                   "tempo 120bpm ramp 4bars; key D; signature 7/8; seed 1; tuning 442Hz\n"
                   "swing 60%\nswing 0.6 of 1/8 { }\n"
                   "instrument p: Piano { gain -3dB; articulation legato; legato }\n"
                   "audio vox { clip \"a\\tb.wav\" at 0bars gain -6dB }\n"
                   "master { sample_rate 48000Hz }\n"
                   "marker \"A\"; marker \"B\" at 1bars\n"
                   "play C4 duration 1/4 velocity 0.8 staccato tie bend { 0ms: 0st, 200ms: 2st linear }\n"
                   "chord [C4, E4] duration 1/2\nrest 1/8\nvoice { }\nparallel { }\nat 2bars { }\n"
                   "repeat 2 { }\nfor p in 0..3 { }\ntuplet 3 in 2 { }\ntranspose 7st\n"
                   "transpose -12st { }\nautomate eq[1].gain { 0: 1, 1: 2 exponential }\n"
                   "send verb\nsend verb pre\nsend verb -6dB pre\ndefault velocity 0.7\n"
                   "x = x + 1\nriff(2)\n}\n"
                   "fn f(a, b: Number = 2) -> List<Number> { return [a, b]\nreturn }\n"
                   "pattern p { }\n",
                   "composition \"t\" {\n"
                   "    tempo 120bpm ramp 4bars\n    key D major\n    signature 7/8\n    seed 1\n"
                   "    tuning 442Hz\n    swing 60%\n    swing 0.6 of 1/8 {\n    }\n"
                   "    instrument p: Piano {\n        gain -3dB\n        articulation legato\n"
                   "        legato\n    }\n"
                   "    audio vox {\n        clip \"a\\tb.wav\" at 0bars gain -6dB\n    }\n"
                   "    master {\n        sample_rate 48000Hz\n    }\n"
                   "    marker \"A\"\n    marker \"B\" at 1bar\n"
                   "    play C4 duration 1/4 velocity 0.8 staccato tie bend { 0ms: 0st, 200ms: 2st linear }\n"
                   "    chord [C4, E4] duration 1/2\n    rest 1/8\n    voice {\n    }\n    parallel {\n    }\n"
                   "    at 2bars {\n    }\n    repeat 2 {\n    }\n    for p in 0..3 {\n    }\n"
                   "    tuplet 3 in 2 {\n    }\n    transpose 7st\n    transpose -12st {\n    }\n"
                   "    automate eq[1].gain {\n        0: 1\n        1: 2 exponential\n    }\n"
                   "    send verb\n    send verb pre\n    send verb -6dB pre\n    default velocity 0.7\n"
                   "    x = x + 1\n    riff(2)\n}\n"
                   "fn f(a, b: Number = 2) -> List<Number> {\n    return [a, b]\n    return\n}\n"
                   "pattern p() {\n}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Refusal returns exactly the parser's diagnostics, in the same order. The first is the lexer's
// code for `$`, although the unclosed `(` comes earlier in the text.
TEST(Format, RefusesTextWithErrors) {
  const auto r = format::format("let x = (1\nplay C4 $");
  ASSERT_FALSE(r.has_value());
  const auto p = parser::parse("let x = (1\nplay C4 $", 0);
  EXPECT_EQ(r.error(), p.diagnostics);
  ASSERT_FALSE(r.error().empty());
  EXPECT_EQ(r.error()[0].code, "L0001");
  // A number too large for a double is an error, so nothing prints `inf`.
  const std::string big = "let x = " + std::string(400, '9') + ".0";
  EXPECT_FALSE(format::format(big).has_value());
}

// A unary plus builds no node, so the printed text may need one back where
// a name and the value's first token would read as something else.
TEST(Format, KeepsTheTreeWhereAPlusSeparatesNameAndValue) {
  // Each case has a name followed by a value starting with `(`, `-` or an identifier. Dropping the
  // plus or gluing the two could change how the line parses, so the expected output keeps `+` and
  // the spacing that preserves the meaning.
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"fn f() {\n    a +(1)\n}", "fn f() {\n    a +(1)\n}\n"},
      {"fn f() {\nreturnnf+  ( 1)\n}", "fn f() {\n    returnnf +(1)\n}\n"},
      {"fn f() {\n    gain +(1)[0] + 2\n}", "fn f() {\n    gain +(1)[0] + 2\n}\n"},
      {"fn f() {\n    gain -(1)\n}", "fn f() {\n    gain -(1)\n}\n"},
      {"instrument I {\n    osc +saw()\n}", "instrument I {\n    osc +saw()\n}\n"},
      {"instrument I {\n    cutoff +f(1) * 2\n}", "instrument I {\n    cutoff +f(1) * 2\n}\n"},
      {"instrument I {\n    cutoff (1)\n}", "instrument I {\n    cutoff (1)\n}\n"},
  };
  // Each case is checked three ways: the exact output, a fixed point on a second pass, and an
  // unchanged tree once spans are removed.
  for (const Case& c : cases) {
    const std::string once = fmt_ok(c.input);
    EXPECT_EQ(once, c.output) << c.input;
    EXPECT_EQ(fmt_ok(once), once) << c.input;
    // Same tree: the formatted text's document equals the input's once spans
    // are set aside.
    EXPECT_EQ(tree_without_spans(parser::parse(once, 0).file),
              tree_without_spans(parser::parse(c.input, 0).file))
        << c.input;
  }
}

// The first input ends with two block comments moved out of the list. Each gets its own line, and
// a second format must reproduce the result exactly.
TEST(Format, CommentAfterOwnLineCommentStaysStable) {
  // `c` shares its source line with code, but the line it would end in the
  // output holds only the comment `b`; it gets a line of its own so that the
  // next format leaves it there.
  const std::string src = "let x = [1,\n/* b */ 2 /* c */]\n";
  const std::string once = fmt_ok(src);
  EXPECT_EQ(once, "let x = [1, 2]\n/* b */\n/* c */\n");
  EXPECT_EQ(fmt_ok(once), once);
  const std::string multi = "let x = [1 /* x\n*/, 2 /* d */]\n";
  const std::string m1 = fmt_ok(multi);
  EXPECT_EQ(m1, "let x = [1, 2]  /* x\n*/\n/* d */\n");
  EXPECT_EQ(fmt_ok(m1), m1);
}

}  // namespace
}  // namespace tonvel_parser::testing

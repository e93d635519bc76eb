// Play modifiers, point lists, automation targets and effect chains.

#include <gtest/gtest.h>

#include "diag_table.hpp"
#include "test_support.hpp"
#include "tree_text.hpp"

namespace tonvel_parser::testing {
namespace {

// The prefix is 18 characters, so every offset in a wrapped source sits 18 past the same offset in
// the body.
const std::string kPre = "composition \"t\" {\n";  // statements start at offset 18
std::string wrap(const std::string& body) { return kPre + body + "\n}"; }

// `at` makes a test fail by exception, rather than read past the end, when the body is empty.
const ast::Stmt& first(const Parsed& p) { return comp_body(p).stmts.at(0); }

TEST(Modifiers, WrittenOrderAndRepeats) {
  const auto p = parser::parse(wrap("play C4 duration 1/4 velocity 0.8 staccato tie tie"), 0);
  EXPECT_EQ(codes(p), "");
  const auto& play = ast::get<ast::PlayStmt>(first(p).kind);
  // Modifiers stay in written order and repeats are kept: duration, velocity, staccato, tie, tie.
  ASSERT_EQ(play.modifiers.size(), 5u);
  EXPECT_EQ(tree_text(ast::get<ast::DurationMod>(play.modifiers[0].kind).value), "div(1, 4)");
  EXPECT_EQ(ast::get<ast::ArticulationMod>(play.modifiers[2].kind).name.name, "staccato");
  EXPECT_TRUE(ast::holds<ast::TieMod>(play.modifiers[3].kind));
  EXPECT_TRUE(ast::holds<ast::TieMod>(play.modifiers[4].kind));
  // The shorter wrap shares the same text up to `duration`, so the offset found there is the
  // modifier's start in the full source.
  EXPECT_EQ(play.modifiers[0].span.start, offset_of(wrap("play C4 duration"), "duration"));
}

TEST(Modifiers, EndAtLineBreaksAndReservedWords) {
  const auto p = parser::parse(wrap("play C4\nstaccato"), 0);
  EXPECT_EQ(codes(p), "");
  // The line break ends the play statement, so `staccato` on the next line becomes a second
  // statement with no error.
  EXPECT_EQ(comp_body(p).stmts.size(), 2u);
  EXPECT_TRUE(ast::get<ast::PlayStmt>(first(p).kind).modifiers.empty());
  // A reserved word ends the modifiers. It draws P1013 for the missing separator, then P1001
  // because `then` cannot start a statement.
  expect_diags(wrap("play C4 then"), {{"P1013", "expected a new line or ';' before 'then'", "then"},
                                      {"P1001", "'then' cannot start a statement", "then"}});
}

TEST(Modifiers, UnknownWordSuggestions) {
  struct Case {
    const char* word;
    const char* suggestion;  // nullptr: the general help
  };
  // `Staccato` differs only in case and still gets a suggestion. `xy`, `wobble` and `x` are too
  // far from any modifier and get the general help.
  const Case cases[] = {{"stacato", "staccato"}, {"velocty", "velocity"}, {"Staccato", "staccato"},
                        {"ti", "tie"},           {"xy", nullptr},         {"wobble", nullptr},
                        {"legatto", "legato"},   {"x", nullptr}};
  for (const auto& c : cases) {
    const std::string src = wrap(std::string("play C4 ") + c.word + " velocity 1");
    const auto p = parser::parse(src, 0);
    ASSERT_EQ(p.diagnostics.size(), 1u) << c.word;
    const auto& d = p.diagnostics[0];
    EXPECT_EQ(d.code, "P1007");
    EXPECT_EQ(d.message, std::string("unknown play modifier '") + c.word + "'");
    EXPECT_EQ(covered(src, d.span), c.word);
    if (c.suggestion) {
      EXPECT_EQ(d.suggestion, std::string("did you mean '") + c.suggestion + "'?") << c.word;
      ASSERT_TRUE(d.fix.has_value());
      EXPECT_EQ(d.fix->title, std::string("write '") + c.suggestion + "'");
      EXPECT_EQ(d.fix->replacement, c.suggestion);
      // The fix replaces exactly the span the diagnostic covers.
      EXPECT_EQ(d.fix->span, d.span);
    } else {
      EXPECT_EQ(d.suggestion,
                "modifiers are duration, velocity, tie, bend and articulations such as staccato "
                "or legato")
          << c.word;
      EXPECT_FALSE(d.fix.has_value());
    }
    // The rest of the line is skipped: no velocity modifier.
    EXPECT_TRUE(ast::get<ast::PlayStmt>(first(p).kind).modifiers.empty());
  }
}

TEST(Points, BendAndAutomate) {
  const auto p = parser::parse(wrap("play C4 bend { 0ms: 0st, 200ms: 2st }\n"
                                    "automate gain { 0: -12dB, 2bars: 0dB linear }"),
                               0);
  EXPECT_EQ(codes(p), "");
  const auto& bend =
      ast::get<ast::BendMod>(ast::get<ast::PlayStmt>(first(p).kind).modifiers[0].kind);
  EXPECT_EQ(bend.points.size(), 2u);
  const auto& a = ast::get<ast::AutomateStmt>(comp_body(p).stmts[1].kind);
  EXPECT_EQ(a.target.head.name, "gain");
  EXPECT_FALSE(a.target.index.has_value());
  EXPECT_FALSE(a.target.param != nullptr);
  ASSERT_EQ(a.points.size(), 2u);
  // Only the second point names a curve; the first has none.
  EXPECT_FALSE(a.points[0].curve != nullptr);
  EXPECT_EQ(a.points[1].curve->name, "linear");
  // `-12dB` is stored as a negation of `12dB`.
  EXPECT_EQ(tree_text(a.points[0].value), "neg(12dB)");
}

TEST(Points, MissingColonDropsThePointAndItsLine) {
  {
    const auto p = parser::parse(wrap("automate gain { 0 1, 2: 3 }"), 0);
    EXPECT_EQ(codes(p), "P1002");
    // On one line, the bad point `0 1` takes the rest of the line with it, so even `2: 3` is lost.
    EXPECT_TRUE(ast::get<ast::AutomateStmt>(first(p).kind).points.empty());
  }
  {
    const auto p = parser::parse(wrap("automate gain {\n  0 1\n  2: 3\n}"), 0);
    EXPECT_EQ(codes(p), "P1002");
    // When points are on separate lines, the loss stops at the line break and the `2: 3` point
    // survives.
    EXPECT_EQ(ast::get<ast::AutomateStmt>(first(p).kind).points.size(), 1u);
  }
  {
    // `;` separates points just as `,` does.
    const auto p = parser::parse(wrap("automate gain { 0: 1; 2: 3 }"), 0);
    EXPECT_EQ(codes(p), "");
    EXPECT_EQ(ast::get<ast::AutomateStmt>(first(p).kind).points.size(), 2u);
  }
}

TEST(Automate, Targets) {
  struct Case {
    const char* target;
    const char* head;
    std::optional<uint32_t> index;
    const char* param;  // nullptr: none
  };
  // The target is a head, an optional bracketed index and a parameter that keeps every later
  // dotted part. So `synth.filter.cutoff` has param `filter.cutoff`, and `out` is accepted as a
  // head.
  const Case cases[] = {{"reverb.mix", "reverb", std::nullopt, "mix"},
                        {"eq[1].gain", "eq", 1u, "gain"},
                        {"synth.filter.cutoff", "synth", std::nullopt, "filter.cutoff"},
                        {"pan", "pan", std::nullopt, nullptr},
                        {"out.node", "out", std::nullopt, "node"}};
  for (const auto& c : cases) {
    const std::string src = wrap(std::string("automate ") + c.target + " { 0: 0.1, 4bars: 0.5 linear }");
    const auto p = parser::parse(src, 0);
    EXPECT_EQ(codes(p), "") << c.target;
    const auto& t = ast::get<ast::AutomateStmt>(first(p).kind).target;
    EXPECT_EQ(t.head.name, c.head);
    EXPECT_EQ(t.index, c.index);
    if (c.param) {
      ASSERT_TRUE(t.param != nullptr);
      EXPECT_EQ(t.param->name, c.param);
      EXPECT_EQ(covered(src, t.param->span), c.param);
    } else {
      EXPECT_FALSE(t.param != nullptr);
    }
    // The target's span covers exactly the written target, index and all.
    EXPECT_EQ(covered(src, t.span), c.target);
  }
  expect_diags(wrap("automate { 0: 1 }"),
               {{"P1002",
                 "expected an automation target (gain, pan, instrument.param, effect.param), "
                 "found '{'",
                 "{"}});
  // A non-number index draws two errors at `x`: one for the missing `]` and one for the missing
  // `{`.
  expect_diags(wrap("automate eq[x] { 0: 1 }"), {{"P1002", "expected ']', found 'x'", "x"},
                {"P1002", "expected '{', found 'x'", "x"}});
}

TEST(Effects, EntriesAndSeparators) {
  const auto one = parser::parse(wrap("effects { eq(low: -2dB), reverb hall(mix: 0.2), bypass delay }"), 0);
  const auto many = parser::parse(wrap("effects {\n  eq(low: -2dB)\n  reverb hall(mix: 0.2)\n  bypass delay\n}"), 0);
  // The one-line and multi-line sources must give the same entries, so commas and line breaks are
  // interchangeable as separators.
  for (const auto* p : {&one, &many}) {
    EXPECT_EQ(codes(*p), "");
    const auto& e = ast::get<ast::EffectsStmt>(first(*p).kind);
    ASSERT_EQ(e.items.size(), 3u);
    EXPECT_EQ(e.items[0].kind.name, "eq");
    EXPECT_EQ(e.items[0].args.size(), 1u);
    // A second word after the effect name, with no call, is read as a preset.
    EXPECT_EQ(e.items[1].preset->name, "hall");
    // A leading `bypass` sets the flag, and the word after it becomes the effect name.
    EXPECT_TRUE(e.items[2].bypass);
    EXPECT_EQ(e.items[2].kind.name, "delay");
  }
  const std::string src = wrap("effects { bypass delay() }");
  const auto p = parser::parse(src, 0);
  // The entry's span includes the empty `()`.
  EXPECT_EQ(covered(src, ast::get<ast::EffectsStmt>(first(p).kind).items[0].span),
            "bypass delay()");
}

TEST(Effects, Diagnostics) {
  {
    const auto p = parser::parse(wrap("effects { bypass }"), 0);
    EXPECT_EQ(codes(p), "");
    const auto& item = ast::get<ast::EffectsStmt>(first(p).kind).items.at(0);
    // `bypass` alone is read as an effect named `bypass`, with the flag left unset and no error.
    EXPECT_EQ(item.kind.name, "bypass");
    EXPECT_FALSE(item.bypass);
  }
  {
    const std::string src = wrap("effects { 42 }");
    expect_diags(src, {{"P1001", "expected an effect name, found a number", "42"}});
    const auto p = parser::parse(src, 0);
    EXPECT_EQ(p.diagnostics[0].suggestion, "write: reverb hall(mix: 0.2)");
    // The numeric entry is dropped, leaving no entries.
    EXPECT_TRUE(ast::get<ast::EffectsStmt>(first(p).kind).items.empty());
  }
  {
    const std::string src = wrap("effects { reverb hall dark }");
    expect_diags(src, {{"P1013", "expected a new line or ';' before 'dark'", "dark"}});
    const auto p = parser::parse(src, 0);
    EXPECT_FALSE(p.diagnostics[0].fix.has_value());
    const auto& items = ast::get<ast::EffectsStmt>(first(p).kind).items;
    ASSERT_EQ(items.size(), 1u);
    // A third bare word draws P1013 with no fix, and the entry keeps preset `hall`.
    EXPECT_EQ(items[0].preset->name, "hall");
  }
  {
    const std::string src = wrap("effects reverb");
    expect_diags(src, {{"P1002", "expected '{', found 'reverb'", "reverb"}});
    const auto p = parser::parse(src, 0);
    // Without `{` the statement is kept, but with no entries.
    EXPECT_TRUE(ast::get<ast::EffectsStmt>(first(p).kind).items.empty());
  }
}

}  // namespace
}  // namespace tonvel_parser::testing

// The instrument lab's typed fields: the list field, the port row's
// constant and the ideal-string calculator.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lab_fixtures.hpp"
#include "tonvel_ui/core/instrument_lab/ideal_string.hpp"
#include "tonvel_ui/core/instrument_lab/list_field.hpp"
#include "tonvel_ui/core/instrument_lab/number_field.hpp"
#include "tonvel_ui/core/instrument_lab/port_row.hpp"

namespace tonvel_ui::core {
namespace {

namespace labfx = lab_fixtures;

// The cases fix the list grammar. Comma, semicolon and a single space separate pieces. A tab or
// line break empties the whole result rather than splitting it. Zero, negative, non-finite,
// overflowing or unreadable pieces are dropped one by one. At most 64 values are kept.
TEST(ListField, Parsing) {
  std::string seventy;
  // Builds "1 2 … 70 " with a trailing space, which must not add a piece.
  for (int i = 1; i <= 70; ++i) seventy += std::to_string(i) + " ";
  std::vector<double> first64;
  for (int i = 1; i <= 64; ++i) first64.push_back(i);
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"comma and semicolon", "440,880;1320", {440, 880, 1320}},
      {"single spaces", "440 880 1320", {440, 880, 1320}},
      {"two commas in a row", "440,,880", {440, 880}},
      {"a tab does not separate", "440\t880", {}},
      {"a line break does not separate", "440\n880", {}},
      {"zero and negatives are dropped", "0, -5, 220", {220}},
      {"unreadable pieces are dropped", "abc, 1.5x, 2", {2}},
      {"infinities, NaN and overflow are dropped", "inf nan 1e400 3", {3}},
      {"the C library's other spellings", "0x10 +5 1e3", {16, 5, 1000}},
      {"seventy values keep the first 64", seventy, first64},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_list_field(c.text), c.values) << c.what;
}

TEST(ListField, TextOfAList) {
  // Values are joined with ", " in their shortest form: 2 shows as "2".
  EXPECT_EQ(list_field_text(std::vector<double>{1.5, 2}), "1.5, 2");
  EXPECT_EQ(list_field_text(std::vector<double>{}), "");
  // The shown text commits the same list again.
  const std::vector<double> stored{440, 880.25, 0.001};
  // The fractional value and 0.001 require the shown text to keep enough digits to parse back to
  // the identical doubles.
  EXPECT_EQ(parse_list_field(list_field_text(stored)), stored);
  EXPECT_EQ(list_field_placeholder("hertz_list"), "440, 880, 1320");
  EXPECT_EQ(list_field_placeholder("scalar_list"), "1, 2.76, 5.4");
  // Only the hertz unit names its unit in the hint.
  EXPECT_EQ(list_field_hint("hertz_list"), "Hz, press Return");
  EXPECT_EQ(list_field_hint("scalar_list"), "press Return");
}

// `parse_whole_number` accepts text only when the whole of it is one number. Padding, a trailing
// character, or a comma used as the decimal point fails, while the infinity and NaN spellings
// pass.
TEST(NumberField, WholeTextOnly) {
  EXPECT_EQ(parse_whole_number("0.25"), 0.25);
  EXPECT_EQ(parse_whole_number("-1e-2"), -0.01);
  EXPECT_EQ(parse_whole_number("0x1p4"), 16);
  EXPECT_TRUE(std::isinf(*parse_whole_number("inf")));
  EXPECT_TRUE(std::isnan(*parse_whole_number("nan")));
  // Too small to hold underflows and passes; too large fails.
  EXPECT_EQ(parse_whole_number("1e-400"), 0);
  EXPECT_EQ(parse_whole_number("1e400"), std::nullopt);
  for (const char* bad : {"", " 5", "5 ", "\t5", "5x", "0,25"}) EXPECT_EQ(parse_whole_number(bad), std::nullopt) << bad;
  // The literal "5\0" "1" has a NUL at index 1 inside a view of length 3. It must fail, so the
  // parser reads the view's full length instead of stopping at the NUL.
  EXPECT_EQ(parse_whole_number(std::string_view("5\0"
                                                "1",
                                                3)),
            std::nullopt);
}

// For a hertz port ranged 20..20000, a single comma counts as the decimal point and the result is
// clamped to the range: "0,25" becomes 0.25, then 20, and "99999" becomes 20000. Non-finite,
// padded, empty or thousands-grouped text fails.
TEST(PortRow, TypedConstants) {
  const LabPort cutoff = labfx::port("cutoff", "hertz", 1000, 20, 20000);
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"0,25", 20},
      {"440", 440},
      {"440,5", 440.5},
      {"0x100", 256},
      {"5", 20},
      {"99999", 20000},
      {"-inf", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,000.5", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_port_constant(text, cutoff), value) << text;
  // On a scalar port ranged 0..1, 0.25 lies in range and passes unchanged.
  EXPECT_EQ(parse_port_constant("0,25", labfx::port("mix", "scalar", 0, 0, 1)), 0.25);
}

TEST(PortRow, Texts) {
  PatchGraph g;
  g.nodes = {PatchGraphNode{0, "osc", "saw", {}, "audio"},
             PatchGraphNode{1,
                            "env",
                            "adsr",
                            {{"attack", PatchInputValue::constant(0.005)},
                             {"decay", PatchInputValue::node(0)},
                             {"sustain", PatchInputValue::note("velocity")}},
                            "control"}};
  const PatchGraphNode& env = g.nodes[1];
  const LabPort attack = labfx::port("attack", "seconds", 0.01, 0, 10);
  // A constant seconds input shows formatted (0.005 gives "5ms"), while the constant text keeps
  // the raw number. A node input shows an arrow and the source name with empty constant text. An
  // unset input shows the port default (0.3 gives "default (300ms)").
  EXPECT_EQ(port_summary(g, env, attack), "5ms");
  EXPECT_EQ(port_constant_text(env, attack), "0.005");
  EXPECT_EQ(port_summary(g, env, labfx::port("decay", "seconds", 0.1, 0, 10)), "\u2190 osc");
  EXPECT_EQ(port_constant_text(env, labfx::port("decay", "seconds", 0.1, 0, 10)), "");
  EXPECT_EQ(port_summary(g, env, labfx::port("sustain", "scalar", 0.7, 0, 1)), "note.velocity");
  EXPECT_EQ(port_summary(g, env, labfx::port("release", "seconds", 0.3, 0, 10)), "default (300ms)");
  // Hertz ports prefix "Hz ·" to the range, and count ports show the range alone. Help is the
  // port's doc, a line break, then "Range min … max".
  EXPECT_EQ(port_unit_text(labfx::port("cutoff", "hertz", 1000, 20, 20000)), "Hz \u00B7 20 \u2026 20000");
  EXPECT_EQ(port_unit_text(labfx::port("voices", "count", 1, 1, 8)), "1 \u2026 8");
  EXPECT_EQ(port_help(labfx::port("q", "scalar", 0.7, 0.1, 20)), "The q.\nRange 0.1 \u2026 20");
}

TEST(PortRow, Candidates) {
  PatchGraph g;
  for (std::int64_t i = 0; i < 4; ++i) g.nodes.push_back(PatchGraphNode{i, "", i == 1 ? "delay" : "saw", {}, "audio"});
  const LabPort in = labfx::port("in", "scalar", 0, -1, 1);
  const LabPort time = labfx::port("time", "seconds", 0.25, 0, 2);
  // Ordinary ports offer only earlier nodes: node 2 gets {0, 1}, and node 0 gets none.
  EXPECT_EQ(port_candidates(g, g.nodes[2], in), (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(port_candidates(g, g.nodes[0], in), (std::vector<std::int64_t>{}));
  // A delay's "in" may read later nodes too, never itself.
  EXPECT_EQ(port_candidates(g, g.nodes[1], in), (std::vector<std::int64_t>{0, 2, 3}));
  // Only the delay's "in" port widens the candidates; its "time" port still offers earlier nodes
  // only.
  EXPECT_EQ(port_candidates(g, g.nodes[1], time), (std::vector<std::int64_t>{0}));
  // A port built as constant-only offers no nodes at all.
  EXPECT_TRUE(port_candidates(g, g.nodes[3], labfx::port("x", "scalar", 0, 0, 1, true)).empty());
  // An unnamed node is titled "n" plus its index, with its kind in parentheses.
  EXPECT_EQ(port_candidate_title(g, 1), "n1 (delay)");
}

TEST(IdealString, DefaultsAndScaling) {
  // These follow f = √(T/μ)/(2L). Here √(73/0.00038) ≈ 438.3 m/s, and dividing by 2 × 0.65 gives ≈
  // 337.2 Hz. Doubling L halves f, while four times T doubles it and four times μ halves it.
  const double f = IdealString::frequency(0.65, 73, 0.00038).value();
  EXPECT_NEAR(f, 337.2, 0.05);
  EXPECT_NEAR(IdealString::wave_speed(73, 0.00038), 438.3, 0.05);
  EXPECT_EQ(IdealString::result(0.65, 73, 0.00038), "f\u2081 = 337.2 Hz (E4 +39\u00A2) \u00B7 wave speed 438.3 m/s");
  EXPECT_DOUBLE_EQ(*IdealString::frequency(1.3, 73, 0.00038), f / 2);
  EXPECT_DOUBLE_EQ(*IdealString::frequency(0.65, 292, 0.00038), f * 2);
  EXPECT_DOUBLE_EQ(*IdealString::frequency(0.65, 73, 0.00152), f / 2);
}

TEST(IdealString, InvalidInputs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row has exactly one bad input: zero length, negative tension, zero density, infinite
  // length, NaN tension or negative infinite density. Both calls must give nullopt for each row.
  const double cases[][3] = {{0, 73, 0.00038},   {0.65, -1, 0.00038},  {0.65, 73, 0},
                             {inf, 73, 0.00038}, {0.65, nan, 0.00038}, {0.65, 73, -inf}};
  for (const auto& c : cases) {
    EXPECT_EQ(IdealString::frequency(c[0], c[1], c[2]), std::nullopt);
    EXPECT_EQ(IdealString::result(c[0], c[1], c[2]), std::nullopt);
  }
}

}  // namespace
}  // namespace tonvel_ui::core

/*
 * Tests the pipeline page's pure helpers: phase times and their sum, the bar scale and the drawn
 * bar, the wall-clock text, the counters, the status badge and the grouping of diagnostics by
 * code. Tests build CompileStats, mostly through timed, pass them to one helper each, and compare
 * the returned text, colour tokens or display-list ops. bar_fill draws a whole bar and reads back
 * only the width of its inner fill, so bar tests can be written as plain numbers.
 */
#include "tonvel_ui/core/pipeline_page.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

using td::test_support::ops_of;
using tonvel_bridge::CompileStats;
using tonvel_bridge::DiagnosticSeverity;
using tonvel_bridge::TonvelDiagnostic;

// Sets only the four phase times and the wall-clock total; every other statistic keeps its
// default, so counters built from this read as never compiled.
CompileStats timed(double lex, double parse, double sema, double graph, double total) {
  CompileStats s;
  s.lex_us = lex;
  s.parse_us = parse;
  s.sema_us = sema;
  s.graph_us = graph;
  s.total_us = total;
  return s;
}

// phase_bar emits the track fill first and the filled part second, so .at(1) is the fill; the
// 12-point height and light appearance do not change the width read here.
double bar_fill(double us, double scale, double width) {
  return ops_of<td::FillOp>(phase_bar(us, scale, width, 12, td::Appearance::light)).at(1).shape.rect.w;
}

TEST(PipelinePage, NeverCompiled) {
  const CompileStats s;
  for (const Phase& p : phases(s)) EXPECT_EQ(p.us, 0) << p.name;
  EXPECT_EQ(bar_scale(phase_sum(s)), 1);
  // Even at 0 µs the fill is expected to be 2 points wide, not 0.
  EXPECT_EQ(bar_fill(0, 1, 400), 2);
  EXPECT_EQ(total_text(s), "0 µs wall clock, of which 0 µs outside the four phases (overrides, JSON, cache lookup)");
  const auto counters = pipeline_counters(s);
  const std::pair<std::string_view, std::string> expected[] = {
      {"Note events", "0"},          {"Tracks", "0"},        {"Maximum polyphony", "0 voices"},
      {"DSP nodes", "0"},            {"Estimated memory", "≈ 0 bytes"}, {"Duration", "0:00.000"},
      {"Result cache", "miss"},
  };
  for (std::size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(counters[i], expected[i]) << i;
  // A compiled revision of -1 reads as never compiled, whatever the current revision.
  const PipelineBadge badge = pipeline_badge(-1, 3, false);
  EXPECT_EQ(badge.text, "Not compiled");
  EXPECT_EQ(badge.color, td::ColorToken::textTertiary);
}

TEST(PipelinePage, BarsShareThePhaseSum) {
  // Phase sum 100 + 300 + 500 + 100 = 1000 µs against a 1500 µs wall total.
  const CompileStats s = timed(100, 300, 500, 100, 1500);
  const auto ph = phases(s);
  EXPECT_EQ(ph[2].name, "Semantics");
  const double scale = bar_scale(phase_sum(s));
  // Each fill is its share of the phase sum times the width: 100 / 1000 · 400 = 40, 300 → 120, 500
  // → 200.
  EXPECT_EQ(bar_fill(ph[0].us, scale, 400), 40);
  EXPECT_EQ(bar_fill(ph[1].us, scale, 400), 120);
  EXPECT_EQ(bar_fill(ph[2].us, scale, 400), 200);
  // 1500 µs is written as 1.5 ms; 1500 − 1000 leaves 500 µs outside the phases.
  EXPECT_EQ(total_text(s), "1.5 ms wall clock, of which 500 µs outside the four phases (overrides, JSON, cache lookup)");
  // The track fills the whole space in the well colour, 3 pt corners.
  const auto track = ops_of<td::FillOp>(phase_bar(1, 1, 400, 12, td::Appearance::dark)).at(0);
  EXPECT_EQ(track.shape, (td::Shape{{0, 0, 400, 12}, td::ShapeKind::rounded, 3}));
  EXPECT_EQ(track.color, td::color(td::ColorToken::well, td::Appearance::dark));
  // A total below the phases' sum leaves nothing outside, never less.
  EXPECT_EQ(outside_time(timed(100, 100, 100, 100, 300)), 0);
  // A NaN wall total also gives 0 outside time.
  EXPECT_EQ(outside_time(timed(0, 0, 0, 0, std::nan(""))), 0);
  // Below 1 µs altogether the bars are scaled against 1 µs.
  EXPECT_EQ(bar_scale(0.5), 1);
  // 0.5 µs against the 1 µs scale fills half of 400 points.
  EXPECT_EQ(bar_fill(0.5, bar_scale(0.5), 400), 200);
}

TEST(PipelinePage, Badges) {
  struct Case {
    std::int64_t compiled;
    std::int64_t revision;
    bool ok;
    std::string_view text;
    td::ColorToken color;
  };
  // Each row gives the compiled revision, the current revision and whether the last compile
  // succeeded; an older compiled revision than the current one with success warns, and failure
  // shows danger.
  const Case cases[] = {
      {-1, 0, false, "Not compiled", td::ColorToken::textTertiary},
      {-1, 4, true, "Not compiled", td::ColorToken::textTertiary},
      {4, 4, true, "Succeeded", td::ColorToken::ok},
      {3, 4, true, "Succeeded (source edited since)", td::ColorToken::warning},
      {3, 4, false, "Failed — the previous program is kept", td::ColorToken::danger},
  };
  for (const Case& c : cases) {
    const PipelineBadge b = pipeline_badge(c.compiled, c.revision, c.ok);
    EXPECT_EQ(b.text, c.text);
    EXPECT_EQ(b.color, c.color) << c.text;
  }
  // Counter indices follow the order listed in NeverCompiled: 2 polyphony, 4 memory, 5 duration, 6
  // cache.
  CompileStats hit;
  hit.cache_hit = true;
  hit.max_polyphony = 12;
  hit.estimated_memory_bytes = 48 * 1024;
  hit.duration_sec = 75.5;
  const auto counters = pipeline_counters(hit);
  EXPECT_EQ(counters[2].second, "12 voices");
  // 48 · 1024 bytes is written in KB; 75.5 s becomes 1 minute 15.5 seconds.
  EXPECT_EQ(counters[4].second, "≈ 48 KB");
  EXPECT_EQ(counters[5].second, "1:15.500");
  EXPECT_EQ(counters[6].second, "hit");
}

TEST(PipelinePage, DiagnosticsByCode) {
  auto diagnostic = [](const char* code, DiagnosticSeverity severity, const char* message, std::int64_t start) {
    TonvelDiagnostic d;
    d.code = code;
    d.severity = severity;
    d.message = message;
    d.file = "src/main.tonvel";
    d.start = start;
    d.end = start + 3;
    return d;
  };
  const std::vector<TonvelDiagnostic> list{
      diagnostic("S2001", DiagnosticSeverity::Error, "first S2001", 10),
      diagnostic("P1004", DiagnosticSeverity::Warning, "a P1004", 20),
      diagnostic("S2001", DiagnosticSeverity::Error, "second S2001", 30),
      diagnostic("H0001", DiagnosticSeverity::Hint, "a hint", 40),
      diagnostic("I0002", DiagnosticSeverity::Info, "an info", 50),
  };
  // Groups come back sorted by code (H0001, I0002, P1004, S2001), one per distinct code, whatever
  // their severity.
  const auto groups = code_groups(list);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].code, "H0001");
  EXPECT_EQ(groups[2].code, "P1004");
  EXPECT_EQ(groups[2].count, 1u);
  EXPECT_EQ(groups[3].code, "S2001");
  EXPECT_EQ(groups[3].count, 2u);
  // first points at the earliest diagnostic of its code in the list, not the later duplicate.
  EXPECT_EQ(groups[3].first, &list[0]);
  EXPECT_EQ(count_of(list, DiagnosticSeverity::Error), 2u);
  EXPECT_EQ(count_of(list, DiagnosticSeverity::Warning), 1u);
  EXPECT_TRUE(code_groups({}).empty());
}

}  // namespace
}  // namespace tonvel_ui::core

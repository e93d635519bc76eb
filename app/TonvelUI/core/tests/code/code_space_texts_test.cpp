/*
 * Tests the plain text and number helpers behind the code space. These cover the source tabs with
 * their titles, selection and error badges, and the footer's caret and size texts with the limits
 * on stepping the size. They also cover the console's summary, statistics line, empty-state text,
 * per-severity look and diagnostic labels. Each helper is called with plain values and its output
 * is compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_ui/core/code/code_space_texts.hpp"
#include "tonvel_ui/core/code/console_texts.hpp"

using namespace tonvel_ui::core;
using tonvel_bridge::DiagnosticSeverity;
using tonvel_bridge::TonvelDiagnostic;
using tonvel_design::core::ColorToken;

namespace {

// Builds a diagnostic with a fixed code; only severity, file, message and position vary between
// tests.
TonvelDiagnostic space_diagnostic(DiagnosticSeverity severity, std::string file, std::string message = "m",
                                  std::int64_t line = 1, std::int64_t column = 1) {
  TonvelDiagnostic d;
  d.severity = severity;
  d.file = std::move(file);
  d.message = std::move(message);
  d.line = line;
  d.column = column;
  d.code = "S2001";
  return d;
}

}  // namespace

TEST(SourceTabs, FollowTheGivenOrderWithMainImageSelectionAndExactBadges) {
  const std::vector<std::string> paths{"src/main.tonvel", "src/a.tonvel", "src/b.tonvel"};
  const std::vector<TonvelDiagnostic> diagnostics{
      space_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel"),
      space_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel"),
      space_diagnostic(DiagnosticSeverity::Warning, "src/a.tonvel"),
      // Another path, a prefix of it and a path with a folder do not count.
      space_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel.bak"),
      space_diagnostic(DiagnosticSeverity::Error, "a.tonvel"),
      space_diagnostic(DiagnosticSeverity::Info, "src/b.tonvel"),
  };
  const auto tabs = source_tabs(paths, "src/main.tonvel", "src/a.tonvel", diagnostics);
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], (SourceTab{"src/main.tonvel", "main.tonvel", true, false, 0}));
  EXPECT_EQ(tabs[1], (SourceTab{"src/a.tonvel", "a.tonvel", false, true, 2}));
  EXPECT_EQ(tabs[2], (SourceTab{"src/b.tonvel", "b.tonvel", false, false, 0}));
  EXPECT_EQ(tabs[0].symbol(), "music.note");
  EXPECT_EQ(tabs[1].symbol(), "doc.text");
  EXPECT_FALSE(tabs[0].removable());
  EXPECT_TRUE(tabs[1].removable());
  EXPECT_TRUE(tabs[2].removable());
}

// A selected path that matches no source leaves every tab unselected instead of falling back to
// the main one.
TEST(SourceTabs, ASelectedPathWithoutSourceSelectsNoTab) {
  const auto tabs = source_tabs({"src/main.tonvel", "src/x.tonvel"}, "src/main.tonvel", "src/gone.tonvel", {});
  for (const auto& tab : tabs) EXPECT_FALSE(tab.selected) << tab.path;
}

// A trailing slash gives the empty title.
TEST(SourceTabs, TitleIsTheLastPathComponent) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"src/drums.tonvel", "drums.tonvel"}, {"src/lib/scales.tonvel", "scales.tonvel"},
      {"main.tonvel", "main.tonvel"},       {"src/", ""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(last_path_component(path), title) << path;
}

// The label shows the theme's name and the size cut down to whole points, so 13.7 and 9.99 show as
// 13 and 9.
TEST(CodeSpaceFooter, CaretAndThemeSizeLabel) {
  EXPECT_EQ(caret_text(1, 1), "Ln 1, Col 1");
  EXPECT_EQ(caret_text(120, 34), "Ln 120, Col 34");
  EXPECT_EQ(theme_size_label(SyntaxTheme::aurora(), 13), "Aurora \u00b7 13 pt");
  EXPECT_EQ(theme_size_label(SyntaxTheme::with_id("graphite"), 13.7), "Graphite \u00b7 13 pt");
  // An unknown id colours and reads as Aurora.
  EXPECT_EQ(theme_size_label(SyntaxTheme::with_id("solarised"), 9.99), "Aurora \u00b7 9 pt");
}

// larger_text caps at 28 and smaller_text floors at 9, each only on its own side. So 40 steps down
// to 39 but up to 28, and 5 steps up to 6 but down to 9. Fractions are kept: 13.7 gives 14.7 and
// 12.7.
TEST(CodeSpaceFooter, TextSizeStepsClampOnTheirOwnSideOnly) {
  struct Case {
    double from, larger, smaller;
  };
  const Case cases[] = {{13, 14, 12}, {27, 28, 26}, {28, 28, 27}, {10, 11, 9},
                        {9, 10, 9},   {40, 28, 39}, {5, 6, 9},    {13.7, 14.7, 12.7}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(larger_text(c.from), c.larger) << c.from;
    EXPECT_DOUBLE_EQ(smaller_text(c.from), c.smaller) << c.from;
  }
  EXPECT_DOUBLE_EQ(larger_text(larger_text(27)), 28);
  EXPECT_DOUBLE_EQ(smaller_text(smaller_text(10)), 9);
}

// A missing, non-finite or zero size reads as 13.
TEST(CodeSpaceFooter, StoredSizesAsTheEditorAndTheSettingsSeeThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_DOUBLE_EQ(font_size_or_default(std::nullopt), 13);
  EXPECT_DOUBLE_EQ(font_size_or_default(13.7), 13.7);
  EXPECT_DOUBLE_EQ(font_size_or_default(nan), 13);
  EXPECT_DOUBLE_EQ(font_size_or_default(inf), 13);
  EXPECT_DOUBLE_EQ(font_size_or_default(-inf), 13);
  EXPECT_DOUBLE_EQ(font_size_or_default(0), 13);
  EXPECT_EQ(whole_points(13.7), 13);
  // whole_points saturates at the int64 maximum instead of overflowing.
  EXPECT_EQ(whole_points(1e300), std::numeric_limits<std::int64_t>::max());

  // The settings' stepper keeps the fraction and the range.
  EXPECT_DOUBLE_EQ(stepped_font_size(13.5, 1), 14.5);
  EXPECT_DOUBLE_EQ(stepped_font_size(13.5, -1), 12.5);
  EXPECT_DOUBLE_EQ(stepped_font_size(28, 1), 28);
  EXPECT_DOUBLE_EQ(stepped_font_size(9, -1), 9);
  // Unlike smaller_text, stepped_font_size clamps into 9 to 28 after stepping, so 40 stepped down
  // gives 28. A NaN is first read as 13, so it steps up to 14.
  EXPECT_DOUBLE_EQ(stepped_font_size(40, -1), 28);
  EXPECT_DOUBLE_EQ(stepped_font_size(nan, 1), 14);
}

// Errors and warnings are counted across all files, and info and hint diagnostics are left out.
// The accessible names never use the singular, so 1 gives "1 errors".
TEST(ConsoleTexts, SummaryCountsErrorsAndWarningsOfEveryFileOnly) {
  const std::vector<TonvelDiagnostic> diagnostics{
      space_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel"),
      space_diagnostic(DiagnosticSeverity::Error, "src/b.tonvel"),
      space_diagnostic(DiagnosticSeverity::Error, "main.tonvel"),
      space_diagnostic(DiagnosticSeverity::Warning, "src/a.tonvel"),
      space_diagnostic(DiagnosticSeverity::Info, "src/a.tonvel"),
      space_diagnostic(DiagnosticSeverity::Hint, "src/a.tonvel"),
  };
  EXPECT_EQ(console_summary(diagnostics), (ConsoleSummary{3, 1}));
  EXPECT_EQ(console_summary({}), (ConsoleSummary{0, 0}));
  EXPECT_EQ(errors_accessible_name(1), "1 errors");
  EXPECT_EQ(warnings_accessible_name(0), "0 warnings");
}

// 1234 µs shows as 1.2 ms, and 1536 × 1024 bytes shows as ≈1.5 MB. A cache hit adds one last item.
TEST(ConsoleTexts, StatsLine) {
  tonvel_bridge::CompileStats stats;
  stats.total_us = 1234;
  stats.events = 12345;
  stats.tracks = 3;
  stats.max_polyphony = 6;
  stats.nodes = 12;
  stats.estimated_memory_bytes = 1536 * 1024;
  EXPECT_EQ(stats_line(stats),
            "1.2 ms \u00b7 12345 events \u00b7 3 tracks \u00b7 6 voices max \u00b7 12 nodes \u00b7 \u22481.5 MB");
  stats.cache_hit = true;
  EXPECT_EQ(stats_line(stats), "1.2 ms \u00b7 12345 events \u00b7 3 tracks \u00b7 6 voices max \u00b7 12 nodes "
                               "\u00b7 \u22481.5 MB \u00b7 cache hit");
  // Nothing compiled: no space after the approximation sign.
  EXPECT_EQ(stats_line({}), "0 \u00b5s \u00b7 0 events \u00b7 0 tracks \u00b7 0 voices max \u00b7 0 nodes \u00b7 "
                            "\u22480 bytes");
}

// A negative revision is checked before the success flag. From revision 0 the flag picks between
// "No problems." and "Compilation failed."
TEST(ConsoleTexts, EmptyStatePrecedence) {
  struct Case {
    std::int64_t revision;
    bool succeeded;
    std::string_view text;
  };
  const Case cases[] = {
      {-1, false, "Not compiled yet."},
      // Never the first success yet, even when the flag says so.
      {-1, true, "Not compiled yet."},
      {0, true, "No problems."},
      {4, false, "Compilation failed."},
  };
  for (const auto& c : cases) EXPECT_EQ(console_empty_text(c.revision, c.succeeded), c.text) << c.revision;
}

// Info and hint share the wave colour and differ only in symbol and word. The location uses the
// last path component with line and column, while the accessible name gives only the line.
TEST(DiagnosticRowTexts, LookLocationAndAccessibleName) {
  struct Case {
    DiagnosticSeverity severity;
    std::string_view symbol;
    ColorToken color;
    std::string_view word;
  };
  const Case cases[] = {
      {DiagnosticSeverity::Error, "xmark.octagon.fill", ColorToken::danger, "error"},
      {DiagnosticSeverity::Warning, "exclamationmark.triangle.fill", ColorToken::warning, "warning"},
      {DiagnosticSeverity::Info, "info.circle.fill", ColorToken::wave, "info"},
      {DiagnosticSeverity::Hint, "lightbulb.fill", ColorToken::wave, "hint"},
  };
  for (const auto& c : cases) {
    const auto& look = severity_look(c.severity);
    EXPECT_EQ(look.symbol, c.symbol);
    EXPECT_EQ(look.color, c.color);
    EXPECT_EQ(look.word, c.word);
  }
  EXPECT_EQ(diagnostic_location(space_diagnostic(DiagnosticSeverity::Error, "src/lib/scales", "x", 4, 9)),
            "scales:4:9");
  EXPECT_EQ(diagnostic_accessible_name(space_diagnostic(DiagnosticSeverity::Warning, "src/a.tonvel", "m", 7, 2)),
            "warning: m, line 7");
  // conflict_text prefixes the reason and copies it as given, markup included.
  tonvel_bridge::OverrideConflict conflict;
  conflict.reason = "<b>x</b>";
  EXPECT_EQ(conflict_text(conflict), "Studio edit skipped: <b>x</b>");
}

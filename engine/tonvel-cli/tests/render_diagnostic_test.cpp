// A diagnostic as text: header, excerpt with tabs shown as spaces, carets
// counted in characters, the gutter's width, and the help line.

#include <gtest/gtest.h>

#include "tonvel_cli/report.hpp"

namespace tonvel_cli {
namespace {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Span;

// Builds an S2001 error over the byte span [start, end) of source `file` and renders it against a
// list that holds only main.tonvel, as file 0.
std::string render(std::string_view text, std::uint32_t start, std::uint32_t end, std::uint32_t file = 0) {
  Diagnostic d = Diagnostic::error("S2001", Span{file, start, end}, "unknown name 'x'");
  return render_diagnostic(d, {{"main.tonvel", std::string(text)}});
}

TEST(RenderDiagnostic, ExcerptAndCarets) {
  struct Case {
    const char* what;
    std::string text;
    std::uint32_t start, end;
    std::string expected;
  };
  // Spans are in bytes and columns are 1-based. "xyz" at bytes 8–11 starts at column 9 with three
  // carets. A span crossing a newline keeps only "cd", giving two carets. At byte 5, past four
  // bytes and a space, the column is 4, so those four bytes count as two columns.
  const Case cases[] = {
      {"three characters", "let a = xyz\n", 8, 11,
       "main.tonvel:1:9: error[S2001]: unknown name 'x'\n1 | let a = xyz\n  |         ^^^\n"},
      {"an empty span gets one caret", "let a = xyz\n", 8, 8,
       "main.tonvel:1:9: error[S2001]: unknown name 'x'\n1 | let a = xyz\n  |         ^\n"},
      {"a span over two lines runs to the end of the first", "ab cd\nef\n", 3, 8,
       "main.tonvel:1:4: error[S2001]: unknown name 'x'\n1 | ab cd\n  |    ^^\n"},
      {"tabs show as one space each", "\t\tx\n", 2, 3,
       "main.tonvel:1:3: error[S2001]: unknown name 'x'\n1 |   x\n  |   ^\n"},
      {"a carriage return belongs to the line break", "a\r\nbc\r\n", 3, 5,
       "main.tonvel:2:1: error[S2001]: unknown name 'x'\n2 | bc\n  | ^^\n"},
      {"columns count characters", "\xC3\xA9\xC3\xA9 zz\n", 5, 7,
       "main.tonvel:1:4: error[S2001]: unknown name 'x'\n1 | \xC3\xA9\xC3\xA9 zz\n  |    ^^\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.text, c.start, c.end), c.expected) << c.what;
}

TEST(RenderDiagnostic, GutterWidthFollowsTheLineNumber) {
  std::string text;
  for (int i = 1; i < 1234; ++i) text += "\n";
  const auto start = static_cast<std::uint32_t>(text.size());
  text += "bad\n";
  EXPECT_EQ(render(text, start, start + 3),
            "main.tonvel:1234:1: error[S2001]: unknown name 'x'\n1234 | bad\n     | ^^^\n");
}

TEST(RenderDiagnostic, UnknownFileHasNoExcerptAndHelpFollows) {
  // File 7 is outside the one-entry list: the location gets an empty name and no excerpt, and the
  // help line still follows.
  Diagnostic d = tonvel_ir::diag::with_suggestion(
      Diagnostic::warning("S3001", Span{7, 0, 1}, "unused value"), "remove it");
  EXPECT_EQ(render_diagnostic(d, {{"main.tonvel", "x\n"}}), ":1:1: warning[S3001]: unused value\n  help: remove it\n");
  // A line past the end of the text has no excerpt either.
  EXPECT_EQ(render("", 0, 0), "main.tonvel:1:1: error[S2001]: unknown name 'x'\n");
}

}  // namespace
}  // namespace tonvel_cli

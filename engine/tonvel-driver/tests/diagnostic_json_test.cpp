/*
 * Checks diagnostic_json, which writes one diagnostic as a JSON object with sorted keys, resolving
 * its span's file index and byte offsets against a SourceList into a file name, lines and
 * character columns; written() runs it with the compact layout and returns the text.
 */
#include <gtest/gtest.h>

#include "tonvel_driver/diagnostic_json.hpp"

namespace tonvel_driver {
namespace {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::diag::Span;

std::string written(const Diagnostic& d, const SourceList& sources) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  diagnostic_json(w, d, sources);
  return out;
}

TEST(DiagnosticJson, KeysSortedAndColumnsInCharacters) {
  SourceList sources{{"src/main.tonvel", "a\n\xC3\xA9x = 1\n"}};
  Diagnostic d = Diagnostic::error("S1234", Span{0, 4, 5}, "bad \"x\"");
  // Both a suggestion and a fix are attached, so neither is written as null.
  d = tonvel_ir::diag::with_fix(tonvel_ir::diag::with_suggestion(d, "rename it"), "use y", Span{0, 4, 5}, "y");
  EXPECT_EQ(written(d, sources),
            R"({"code":"S1234","column":2,"end":5,"end_column":3,"end_line":2,"file":"src/main.tonvel",)"
            R"("fix":{"end":5,"replacement":"y","start":4,"title":"use y"},"line":2,"message":"bad \"x\"",)"
            R"("severity":"error","start":4,"suggestion":"rename it"})");
}

TEST(DiagnosticJson, ReversedSpanAndUnknownFile) {
  SourceList sources{{"main", "abc"}};
  // The start 2 comes after the end 1: the offsets are written as given, and both columns are 3,
  // the start's column.
  Diagnostic reversed = Diagnostic::warning("W0001", Span{0, 2, 1}, "m");
  EXPECT_EQ(written(reversed, sources),
            R"({"code":"W0001","column":3,"end":2,"end_column":3,"end_line":1,"file":"main","fix":null,)"
            R"("line":1,"message":"m","severity":"warning","start":2,"suggestion":null})");
  // File index 5 is past the one-entry list and the offsets are past the text, so the file name is
  // empty and line and columns fall back to 1.
  Diagnostic elsewhere = Diagnostic::error("E0001", Span{5, 40, 50}, "m");
  EXPECT_EQ(written(elsewhere, sources),
            R"({"code":"E0001","column":1,"end":50,"end_column":1,"end_line":1,"file":"","fix":null,)"
            R"("line":1,"message":"m","severity":"error","start":40,"suggestion":null})");
}

}  // namespace
}  // namespace tonvel_driver

#pragma once
// Table-driven checks of diagnostics: code, message and the source text the
// span covers (an empty span is written "@offset").

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tonvel_parser/parser.hpp"

namespace tonvel_parser::testing {

struct ExpectedDiag {
  std::string code;
  std::string message;
  std::string covers;  // text under the span, or "@N" for an empty span at N
};

inline std::string covered(std::string_view src, const tonvel_ir::diag::Span& s) {
  if (s.empty()) return fmt::format("@{}", s.start);
  return std::string(src.substr(s.start, s.end - s.start));
}

inline void expect_diags(std::string_view src, const std::vector<ExpectedDiag>& want) {
  const auto p = parser::parse(src, 0);
  ASSERT_EQ(p.diagnostics.size(), want.size()) << src;
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& d = p.diagnostics[i];
    EXPECT_EQ(d.code, want[i].code) << src << " #" << i;
    EXPECT_EQ(d.message, want[i].message) << src << " #" << i;
    EXPECT_EQ(covered(src, d.span), want[i].covers) << src << " #" << i;
  }
}

}  // namespace tonvel_parser::testing

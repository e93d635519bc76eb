// Parses arbitrary bytes. Checks: nothing crashes; every span of the tree
// and of the diagnostics lies inside the text. The formatter has its own
// target (fuzz/format).

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "span_walk.hpp"
#include "tonvel_parser/parser.hpp"

namespace {

void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\n--- input ---\n%.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = tonvel_parser::parser::parse(text, 0);
  tonvel_parser::fuzzing::walk(parsed.file, [&](const tonvel_ir::diag::Span& s) {
    if (s.file != 0 || s.start > s.end || s.end > size) fail("tree span outside", text);
  });
  for (const auto& d : parsed.diagnostics) {
    if (d.span.start > d.span.end || d.span.end > size) fail("diagnostic span outside", text);
  }
  return 0;
}

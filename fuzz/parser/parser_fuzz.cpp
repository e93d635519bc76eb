// Parses arbitrary bytes and formats what parses cleanly. Checks: nothing
// crashes; every span of the tree and of the diagnostics lies inside the
// text; formatted text parses without errors and formats to itself.

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "format/printer.hpp"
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
  if (parsed.has_errors()) return 0;

  const std::string once = tonvel_parser::format::print_file(text, parsed);
  const auto again = tonvel_parser::parser::parse(once, 0);
  if (again.has_errors()) fail("formatted text does not parse", text);
  if (again.comments.size() != parsed.comments.size()) fail("a comment was lost", text);
  if (tonvel_parser::format::print_file(once, again) != once) fail("format is not idempotent", text);
  return 0;
}

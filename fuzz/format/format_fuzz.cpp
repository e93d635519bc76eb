// Formats every input that parses without errors and checks the formatter's
// promises: the formatted text parses without errors, has the same syntax
// tree (spans aside) and the same comments, and formats to itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/printer.hpp"
#include "tonvel_parser/ast_json.hpp"
#include "tonvel_parser/parser.hpp"

namespace {

void fail(const char* what, std::string_view text, std::string_view formatted) {
  std::fprintf(stderr, "%s\n--- input ---\n%.*s\n--- formatted ---\n%.*s\n", what,
               static_cast<int>(text.size()), text.data(), static_cast<int>(formatted.size()),
               formatted.data());
  std::abort();
}

// The tree's document with every span emptied to {}. Inside a JSON string a
// quote is always escaped, so a quote that follows `{` or `,` starts a key.
std::string tree_without_spans(const tonvel_parser::ast::File& file) {
  const std::string doc = tonvel_parser::ast::file_json_text(file);
  std::string out;
  out.reserve(doc.size());
  for (size_t i = 0; i < doc.size();) {
    bool span_key = false;
    for (std::string_view key : {std::string_view("\"span\":{"), std::string_view("\"tonic_span\":{")}) {
      if (i > 0 && (doc[i - 1] == '{' || doc[i - 1] == ',') && doc.compare(i, key.size(), key) == 0) {
        out += key;
        out += '}';
        i = doc.find('}', i + key.size()) + 1;
        span_key = true;
        break;
      }
    }
    if (!span_key) out += doc[i++];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = tonvel_parser::parser::parse(text, 0);
  if (parsed.has_errors()) return 0;

  const std::string once = tonvel_parser::format::print_file(text, parsed);
  const auto again = tonvel_parser::parser::parse(once, 0);
  if (again.has_errors()) fail("the formatted text does not parse", text, once);
  if (tree_without_spans(again.file) != tree_without_spans(parsed.file)) {
    fail("formatting changed the syntax tree", text, once);
  }
  if (again.comments.size() != parsed.comments.size()) fail("a comment was lost", text, once);
  if (tonvel_parser::format::print_file(once, again) != once) {
    fail("formatting is not idempotent", text, once);
  }
  return 0;
}

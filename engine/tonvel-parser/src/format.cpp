/*
 * Formats source text in two steps: it parses the text and, when any diagnostic is an error,
 * returns only the error diagnostics. Otherwise it prints the canonical layout.
 */
#include "tonvel_parser/format.hpp"

#include "format/printer.hpp"
#include "tonvel_parser/parser.hpp"

namespace tonvel_parser::format {

std::expected<std::string, std::vector<tonvel_ir::diag::Diagnostic>> format(std::string_view text) {
  const parser::Parsed parsed = parser::parse_timed(text, 0).parsed;
  if (parsed.has_errors()) {
    std::vector<tonvel_ir::diag::Diagnostic> errors;
    for (const auto& d : parsed.diagnostics) {
      // Non-error diagnostics are dropped here.
      if (d.is_error()) errors.push_back(d);
    }
    return std::unexpected(std::move(errors));
  }
  return print_file(text, parsed);
}

}  // namespace tonvel_parser::format

#pragma once
// The source formatter: the canonical layout of a Tonvel file, or a refusal
// with the parse's error diagnostics when the text has syntax errors.
//
// One statement, item or member per line; four spaces per block level;
// blocks opened at the end of their header line and closed by a brace on a
// line of its own; comments kept by their source positions; at most one
// empty line between elements.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"

namespace tonvel_parser::format {

// The formatted text, or the error diagnostics of the parse (in order;
// diagnostics of other severities are dropped). The text is parsed under
// file number 0.
[[nodiscard]] std::expected<std::string, std::vector<tonvel_ir::diag::Diagnostic>> format(std::string_view text);

}  // namespace tonvel_parser::format

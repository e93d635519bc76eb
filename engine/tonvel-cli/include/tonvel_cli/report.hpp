#pragma once
// Showing a compile's diagnostics: as text with the offending source line and
// a caret underline on standard error, or as one JSON document on standard
// output. The exit code that follows is the calling command's business.

#include <cstddef>
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tonvel_cli/compile_file.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

// Writes the report and gives the number of errors. Text mode writes only
// standard error; JSON mode only standard output, where `extra`'s members
// (when it is an object) join the report's, replacing a report key of the
// same name. The only failure is an Io error writing standard output.
[[nodiscard]] std::expected<std::size_t, Failure> report(const Unit& unit, bool json, const nlohmann::json& extra);

// One diagnostic as one to four lines of text, each ending in a line feed:
// the header "file:line:column: severity[code]: message", the source line
// (tabs shown as spaces), the carets under the span, and "  help: ...".
std::string render_diagnostic(const tonvel_ir::diag::Diagnostic& diagnostic,
                              const tonvel_driver::SourceList& sources);

// The diagnostic as the library's diagnostic object.
nlohmann::json diagnostic_object(const tonvel_ir::diag::Diagnostic& diagnostic,
                                 const tonvel_driver::SourceList& sources);

}  // namespace tonvel_cli

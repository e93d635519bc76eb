/*
 * Builds diagnostics, names their severities and decorates them through functions that take a
 * Diagnostic by value and return the changed copy, so calls chain as
 * with_fix(with_related(make(...), ...), ...).
 */
#include "tonvel_ir/diag/diagnostic.hpp"

#include <algorithm>

namespace tonvel_ir::diag {

std::string_view severity_name(Severity s) {
  switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Info: return "info";
    case Severity::Hint: return "hint";
  }
  // Reached only for a value outside the four enumerators, which is then named as an error.
  return "error";
}

Diagnostic Diagnostic::make(Severity severity, std::string code, Span span, std::string message) {
  Diagnostic d;
  d.code = std::move(code);
  d.severity = severity;
  d.message = std::move(message);
  d.span = span;
  return d;
}

// Appends, so related notes keep the order of the calls.
Diagnostic with_related(Diagnostic d, Span span, std::string message) {
  d.related.push_back(Related{std::move(message), span});
  return d;
}

Diagnostic with_suggestion(Diagnostic d, std::string text) {
  d.suggestion = std::move(text);
  return d;
}

// Replaces any fix set earlier; a diagnostic holds at most one.
Diagnostic with_fix(Diagnostic d, std::string title, Span span, std::string replacement) {
  d.fix = Fix{std::move(title), span, std::move(replacement)};
  return d;
}

// False for an empty list.
bool has_errors(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.is_error(); });
}

}  // namespace tonvel_ir::diag

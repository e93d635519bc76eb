#pragma once
// A coded compiler message. Every stage appends these to a list instead of
// failing; a parse or compile has failed when any of them is an error.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/span.hpp"

namespace tonvel_ir::diag {

enum class Severity : uint8_t { Error = 0, Warning = 1, Info = 2, Hint = 3 };

// "error", "warning", "info" or "hint".
std::string_view severity_name(Severity s);

// A secondary location that explains a diagnostic.
struct Related {
  std::string message;
  Span span;
  friend bool operator==(const Related&, const Related&) = default;
};

// A machine-applicable edit: replace `span` by `replacement`.
struct Fix {
  std::string title;
  Span span;
  std::string replacement;
  friend bool operator==(const Fix&, const Fix&) = default;
};

struct Diagnostic {
  std::string code;  // e.g. "L0007": stage letter and four digits
  Severity severity = Severity::Error;
  std::string message;
  Span span;
  std::vector<Related> related;
  std::optional<std::string> suggestion;
  std::optional<Fix> fix;

  static Diagnostic make(Severity severity, std::string code, Span span, std::string message);
  static Diagnostic error(std::string code, Span span, std::string message) {
    return make(Severity::Error, std::move(code), span, std::move(message));
  }
  static Diagnostic warning(std::string code, Span span, std::string message) {
    return make(Severity::Warning, std::move(code), span, std::move(message));
  }

  bool is_error() const { return severity == Severity::Error; }

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// Builders: take the diagnostic by value and hand it back so producers can
// write one chain.
Diagnostic with_related(Diagnostic d, Span span, std::string message);
Diagnostic with_suggestion(Diagnostic d, std::string text);
Diagnostic with_fix(Diagnostic d, std::string title, Span span, std::string replacement);

// True when any diagnostic in the list is an error.
bool has_errors(const std::vector<Diagnostic>& diagnostics);

}  // namespace tonvel_ir::diag

// The single way a diagnostic of evaluation enters the list, and the
// unknown-name report (its suggestion rule is in suggest.hpp).

#include <fmt/format.h>

#include <algorithm>

#include "eval/evaluator.hpp"

namespace tonvel_semantics::eval {

// Once stopped, nothing is added. Below the limit, a diagnostic that matches an earlier one in
// code, message and span is dropped. When the list is full, the report adds Q6008 in place of the
// diagnostic and calls stop.
void Evaluator::report(Diagnostic d) {
  if (stopped_) return;
  if (diagnostics_.size() < limits_.max_diagnostics) {
    bool dup = std::any_of(diagnostics_.begin(), diagnostics_.end(), [&](const Diagnostic& x) {
      return x.code == d.code && x.message == d.message && x.span == d.span;
    });
    if (!dup) diagnostics_.push_back(std::move(d));
    return;
  }
  diagnostics_.push_back(too_many_diagnostics(limits_.max_diagnostics, d.span));
  stop();
}

// Earlier diagnostics go ahead of evaluation's own, keeping their order; they bypass both the
// limit and the duplicate check.
void Evaluator::carry(std::vector<Diagnostic> earlier) {
  diagnostics_.insert(diagnostics_.begin(), std::make_move_iterator(earlier.begin()),
                      std::make_move_iterator(earlier.end()));
}

Diagnostic too_many_diagnostics(uint64_t max, Span span) {
  return Diagnostic::error("Q6008", span, fmt::format("more than {} diagnostics; analysis stopped", max));
}

std::unexpected<Stop> Evaluator::err(std::string_view code, Span span, std::string message) {
  report(Diagnostic::error(std::string(code), span, std::move(message)));
  return kStop;
}

std::unexpected<Stop> Evaluator::err_hint(std::string_view code, Span span, std::string message,
                                          std::string help) {
  report(tonvel_ir::diag::with_suggestion(
      Diagnostic::error(std::string(code), span, std::move(message)), std::move(help)));
  return kStop;
}

void Evaluator::warn(std::string_view code, Span span, std::string message) {
  report(Diagnostic::warning(std::string(code), span, std::move(message)));
}

// Bypasses the duplicate check and the limit, so the reason for stopping is recorded unless
// evaluation has already stopped.
std::unexpected<Stop> Evaluator::abort(std::string_view code, Span span, std::string message) {
  if (stopped_) return kStop;
  diagnostics_.push_back(Diagnostic::error(std::string(code), span, std::move(message)));
  stop();
  return kStop;
}

std::unexpected<Stop> Evaluator::overflow(Span span) {
  return abort("Q6005", span, "musical time overflowed the exact 64-bit rational range");
}

std::unexpected<Stop> Evaluator::unknown(std::string_view code, std::string_view kind_word,
                                         std::string_view name, Span span,
                                         const std::vector<std::string_view>& candidates) {
  auto d =
      Diagnostic::error(std::string(code), span, fmt::format("unknown {} '{}'", kind_word, name));
  // A suggestion and a replacement fix are attached only when closest finds a candidate; otherwise
  // the plain unknown-name error is reported.
  if (auto best = closest(name, candidates)) {
    d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *best));
    d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("replace with '{}'", *best), span,
                                  std::string(*best));
  }
  report(std::move(d));
  return kStop;
}

}  // namespace tonvel_semantics::eval

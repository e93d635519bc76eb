// The single way a diagnostic of evaluation enters the list, and the
// did-you-mean rule every part of the evaluator uses.

#include <fmt/format.h>

#include <algorithm>

#include "eval/evaluator.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_parser/edit_distance.hpp"

namespace tonvel_semantics::eval {

void Evaluator::report(Diagnostic d) {
  if (stopped_) return;
  if (diagnostics_.size() < limits_.max_diagnostics) {
    bool dup = std::any_of(diagnostics_.begin(), diagnostics_.end(), [&](const Diagnostic& x) {
      return x.code == d.code && x.message == d.message && x.span == d.span;
    });
    if (!dup) diagnostics_.push_back(std::move(d));
    return;
  }
  diagnostics_.push_back(Diagnostic::error(
      "Q6008", d.span,
      fmt::format("more than {} diagnostics; analysis stopped", limits_.max_diagnostics)));
  stop();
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
  if (auto best = closest(name, candidates)) {
    d = tonvel_ir::diag::with_suggestion(std::move(d), fmt::format("did you mean '{}'?", *best));
    d = tonvel_ir::diag::with_fix(std::move(d), fmt::format("replace with '{}'", *best), span,
                                  std::string(*best));
  }
  report(std::move(d));
  return kStop;
}

std::optional<std::string_view> closest(std::string_view name,
                                        const std::vector<std::string_view>& candidates) {
  const size_t limit = std::clamp<size_t>(tonvel_base::count_chars(name) / 3, 1, 3);
  std::optional<std::pair<uint32_t, std::string_view>> best;
  for (std::string_view c : candidates) {
    uint32_t d = tonvel_parser::parser::edit_distance(name, c);
    if (d > limit) continue;
    std::pair<uint32_t, std::string_view> cand{d, c};
    if (!best || cand < *best) best = cand;
  }
  if (!best) return std::nullopt;
  return best->second;
}

}  // namespace tonvel_semantics::eval

/*
 * Builds the console's strings: error and warning tallies, their accessible names, a one-line
 * compile statistics summary, the empty-state message, and each diagnostic's location and spoken
 * description. A fixed table maps each diagnostic severity to an icon symbol name, a colour token
 * and a word, and severity_look searches it.
 */
#include "tonvel_ui/core/code/console_texts.hpp"

#include <array>
#include <fmt/format.h>

#include "tonvel_design/core/format.hpp"
#include "tonvel_ui/core/code/code_space_texts.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_bridge::DiagnosticSeverity;
using tonvel_design::core::ColorToken;

// Order matters for the fallback: a severity not in the table resolves to the first entry, Error.
constexpr std::array<SeverityLook, 4> kSeverityLooks{{
    {DiagnosticSeverity::Error, "xmark.octagon.fill", ColorToken::danger, "error"},
    {DiagnosticSeverity::Warning, "exclamationmark.triangle.fill", ColorToken::warning, "warning"},
    {DiagnosticSeverity::Info, "info.circle.fill", ColorToken::wave, "info"},
    {DiagnosticSeverity::Hint, "lightbulb.fill", ColorToken::wave, "hint"},
}};

}  // namespace

ConsoleSummary console_summary(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics) {
  ConsoleSummary summary;
  for (const auto& d : diagnostics) {
    // Info and Hint diagnostics are counted in neither tally.
    if (d.severity == DiagnosticSeverity::Error) ++summary.errors;
    if (d.severity == DiagnosticSeverity::Warning) ++summary.warnings;
  }
  return summary;
}

std::string errors_accessible_name(std::int64_t count) { return fmt::format("{} errors", count); }

std::string warnings_accessible_name(std::int64_t count) { return fmt::format("{} warnings", count); }

std::string stats_line(const tonvel_bridge::CompileStats& stats) {
  namespace format = tonvel_design::core::format;
  std::string line = fmt::format("{} \u00b7 {} events \u00b7 {} tracks \u00b7 {} voices max \u00b7 {} nodes \u00b7 \u2248{}",
                                 format::micros(stats.total_us), stats.events, stats.tracks, stats.max_polyphony,
                                 stats.nodes, format::bytes(stats.estimated_memory_bytes));
  // The cache note is appended only when stats.cache_hit is set.
  if (stats.cache_hit) line += " \u00b7 cache hit";
  return line;
}

std::string_view console_empty_text(std::int64_t compiled_revision, bool last_compile_succeeded) {
  // A negative revision means nothing has compiled yet; otherwise the last result picks the
  // message.
  if (compiled_revision < 0) return "Not compiled yet.";
  return last_compile_succeeded ? "No problems." : "Compilation failed.";
}

const SeverityLook& severity_look(DiagnosticSeverity severity) {
  for (const SeverityLook& look : kSeverityLooks) {
    if (look.severity == severity) return look;
  }
  return kSeverityLooks.front();
}

std::string diagnostic_location(const tonvel_bridge::TonvelDiagnostic& diagnostic, const ShownSourceNames& names) {
  return fmt::format("{}:{}:{}", names.shown_name(diagnostic.file), diagnostic.line, diagnostic.column);
}

std::string diagnostic_accessible_name(const tonvel_bridge::TonvelDiagnostic& diagnostic) {
  return fmt::format("{}: {}, line {}", severity_look(diagnostic.severity).word, diagnostic.message, diagnostic.line);
}

std::string conflict_text(const tonvel_bridge::OverrideConflict& conflict) {
  return "Studio edit skipped: " + conflict.reason;
}

}  // namespace tonvel_ui::core

#pragma once
// The console's texts: the error and warning counts, the statistics line of
// a compile, the empty-state text, and what a diagnostic row shows (its
// symbol and colour, its location, its accessible name).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/file_names.hpp"

namespace tonvel_ui::core {

struct ConsoleSummary {
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
  bool operator==(const ConsoleSummary&) const = default;
};

// Errors and warnings of every file; infos and hints are not counted.
ConsoleSummary console_summary(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics);

// "N errors" / "N warnings", without a singular form.
std::string errors_accessible_name(std::int64_t count);
std::string warnings_accessible_name(std::int64_t count);

// "1.2 ms · 40 events · 3 tracks · 6 voices max · 12 nodes · ≈1.5 MB",
// ending in " · cache hit" for a compile served from the cache.
std::string stats_line(const tonvel_bridge::CompileStats& stats);

// The text shown while there is nothing to list: "Not compiled yet." before
// the first success (whatever the last error), else "No problems." or
// "Compilation failed.".
std::string_view console_empty_text(std::int64_t compiled_revision, bool last_compile_succeeded);

struct SeverityLook {
  tonvel_bridge::DiagnosticSeverity severity;
  std::string_view symbol;
  tonvel_design::core::ColorToken color;
  // The word of the accessible name.
  std::string_view word;
};

const SeverityLook& severity_look(tonvel_bridge::DiagnosticSeverity severity);

// "scales.tonvel:4:9": the file's shown name, the line and the column.
std::string diagnostic_location(const tonvel_bridge::TonvelDiagnostic& diagnostic, const ShownSourceNames& names = {});
// "warning: m, line 7".
std::string diagnostic_accessible_name(const tonvel_bridge::TonvelDiagnostic& diagnostic);

// The conflict row's title: "Studio edit skipped: " and the reason.
std::string conflict_text(const tonvel_bridge::OverrideConflict& conflict);

}  // namespace tonvel_ui::core

#include "tonvel_bridge/compile_result.hpp"

#include <array>

#include <fmt/core.h>

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

// One row per severity, in sorting order.
constexpr std::array<std::string_view, 4> kSeverityTexts{"error", "warning", "info", "hint"};

Read<DiagnosticSeverity> read_severity(JsonValue v) {
  auto text = read_string(v);
  if (!text) return std::unexpected(std::move(text.error()));
  auto severity = severity_from_text(*text);
  if (!severity) {
    return std::unexpected(tonvel_base::invalid_value(v, "one of `error`, `warning`, `info`, `hint`"));
  }
  return *severity;
}

constexpr std::array kDiagnosticFixFields{
    field::required<&DiagnosticFix::title, read_string>("title"),
    field::required<&DiagnosticFix::start, read_i64>("start"),
    field::required<&DiagnosticFix::end, read_i64>("end"),
    field::required<&DiagnosticFix::replacement, read_string>("replacement"),
};
constexpr auto kDiagnosticFixRows = field::rows(kDiagnosticFixFields);

Read<DiagnosticFix> read_fix(JsonValue v) {
  return read_record(v, "DiagnosticFix", kDiagnosticFixRows);
}

using D = TonvelDiagnostic;
constexpr std::array kDiagnosticFields{
    field::required<&D::code, read_string>("code"),
    field::required<&D::severity, read_severity>("severity"),
    field::required<&D::message, read_string>("message"),
    field::optional<&D::suggestion, read_string>("suggestion"),
    field::optional<&D::fix, read_fix>("fix"),
    field::required<&D::file, read_string>("file"),
    field::required<&D::start, read_i64>("start"),
    field::required<&D::end, read_i64>("end"),
    field::required<&D::line, read_i64>("line"),
    field::required<&D::column, read_i64>("column"),
    field::required<&D::end_line, read_i64>("end_line"),
    field::required<&D::end_column, read_i64>("end_column"),
};
constexpr auto kDiagnosticRows = field::rows(kDiagnosticFields);

}  // namespace

std::expected<TonvelDiagnostic, std::string> read_diagnostic(JsonValue v) {
  return read_record(v, "TonvelDiagnostic", kDiagnosticRows);
}

namespace {

using S = CompileStats;
constexpr std::array kCompileStatsFields{
    field::required<&S::total_us, read_number>("total_us"),
    field::required<&S::lex_us, read_number>("lex_us"),
    field::required<&S::parse_us, read_number>("parse_us"),
    field::required<&S::sema_us, read_number>("sema_us"),
    field::required<&S::graph_us, read_number>("graph_us"),
    field::required<&S::cache_hit, read_bool>("cache_hit"),
    field::required<&S::events, read_i64>("events"),
    field::required<&S::tracks, read_i64>("tracks"),
    field::required<&S::max_polyphony, read_i64>("max_polyphony"),
    field::required<&S::nodes, read_i64>("nodes"),
    field::required<&S::estimated_memory_bytes, read_i64>("estimated_memory_bytes"),
    field::required<&S::duration_sec, read_number>("duration_sec"),
};
constexpr auto kCompileStatsRows = field::rows(kCompileStatsFields);

Read<CompileStats> read_stats(JsonValue v) {
  return read_record(v, "CompileStats", kCompileStatsRows);
}

constexpr std::array kOverrideConflictFields{
    field::required<&OverrideConflict::kind, read_string>("kind"),
    field::required<&OverrideConflict::index, read_i64>("index"),
    field::required<&OverrideConflict::reason, read_string>("reason"),
};
constexpr auto kOverrideConflictRows = field::rows(kOverrideConflictFields);

Read<OverrideConflict> read_conflict(JsonValue v) {
  return read_record(v, "OverrideConflict", kOverrideConflictRows);
}

std::vector<TonvelDiagnostic> of_severity(const std::vector<TonvelDiagnostic>& all, DiagnosticSeverity severity) {
  std::vector<TonvelDiagnostic> out;
  for (const TonvelDiagnostic& d : all) {
    if (d.severity == severity) out.push_back(d);
  }
  return out;
}

}  // namespace

std::string_view severity_text(DiagnosticSeverity severity) {
  return kSeverityTexts[static_cast<std::size_t>(severity)];
}

std::optional<DiagnosticSeverity> severity_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kSeverityTexts.size(); ++i) {
    if (kSeverityTexts[i] == text) return static_cast<DiagnosticSeverity>(i);
  }
  return std::nullopt;
}

void write_json(JsonWriter& w, DiagnosticSeverity severity) { w.string(severity_text(severity)); }

std::string TonvelDiagnostic::id() const { return fmt::format("{}:{}:{}:{}", file, start, end, code); }

std::vector<TonvelDiagnostic> CompileResult::errors() const {
  return of_severity(diagnostics, DiagnosticSeverity::Error);
}

std::vector<TonvelDiagnostic> CompileResult::warnings() const {
  return of_severity(diagnostics, DiagnosticSeverity::Warning);
}

using C = CompileResult;
constexpr std::array kCompileResultFields{
    field::required<&C::ok, read_bool>("ok"),
    field::required<&C::diagnostics, read_list<read_diagnostic>>("diagnostics"),
    field::required<&C::stats, read_stats>("stats"),
    field::required<&C::conflicts, read_list<read_conflict>>("conflicts"),
    field::optional<&C::timeline, read_timeline>("timeline"),
};
constexpr auto kCompileResultRows = field::rows(kCompileResultFields);

std::expected<CompileResult, std::string> read_compile_result(JsonValue v) {
  return read_record(v, "CompileResult", kCompileResultRows);
}

using L = EngineLoadResult;
constexpr std::array kEngineLoadResultFields{
    field::required<&L::ok, read_bool>("ok"),
    field::optional<&L::error, read_string>("error"),
    field::optional<&L::prepare_us, read_number>("prepare_us"),
    field::optional<&L::voices, read_i64>("voices"),
    field::optional<&L::nodes, read_i64>("nodes"),
    field::optional<&L::latency_frames, read_i64>("latency_frames"),
};
constexpr auto kEngineLoadResultRows = field::rows(kEngineLoadResultFields);

std::expected<EngineLoadResult, std::string> read_engine_load_result(JsonValue v) {
  return read_record(v, "EngineLoadResult", kEngineLoadResultRows);
}

void write_json(JsonWriter& w, const DiagnosticFix& r) { field::write(w, r, kDiagnosticFixFields); }
void write_json(JsonWriter& w, const TonvelDiagnostic& r) { field::write(w, r, kDiagnosticFields); }
void write_json(JsonWriter& w, const CompileStats& r) { field::write(w, r, kCompileStatsFields); }
void write_json(JsonWriter& w, const OverrideConflict& r) { field::write(w, r, kOverrideConflictFields); }
void write_json(JsonWriter& w, const CompileResult& r) { field::write(w, r, kCompileResultFields); }
void write_json(JsonWriter& w, const EngineLoadResult& r) { field::write(w, r, kEngineLoadResultFields); }

std::size_t hash_value(const DiagnosticFix& r) { return field::hash(r, kDiagnosticFixFields); }
std::size_t hash_value(const TonvelDiagnostic& r) { return field::hash(r, kDiagnosticFields); }
std::size_t hash_value(const CompileStats& r) { return field::hash(r, kCompileStatsFields); }
std::size_t hash_value(const OverrideConflict& r) { return field::hash(r, kOverrideConflictFields); }
std::size_t hash_value(const CompileResult& r) { return field::hash(r, kCompileResultFields); }
std::size_t hash_value(const EngineLoadResult& r) { return field::hash(r, kEngineLoadResultFields); }

}  // namespace tonvel_bridge

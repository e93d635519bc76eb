#include "tonvel_bridge/compile_result.hpp"

#include <array>

#include <fmt/core.h>

#include "tonvel_bridge/json_readers.hpp"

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
    return std::unexpected(tonvel_ir::util::invalid_value(v, "one of `error`, `warning`, `info`, `hint`"));
  }
  return *severity;
}

Read<DiagnosticFix> read_fix(JsonValue v) {
  static constexpr std::array fields{
      required_field<&DiagnosticFix::title, read_string>("title"),
      required_field<&DiagnosticFix::start, read_i64>("start"),
      required_field<&DiagnosticFix::end, read_i64>("end"),
      required_field<&DiagnosticFix::replacement, read_string>("replacement"),
  };
  return read_record(v, "DiagnosticFix", fields);
}

Read<TonvelDiagnostic> read_diagnostic(JsonValue v) {
  using D = TonvelDiagnostic;
  static constexpr std::array fields{
      required_field<&D::code, read_string>("code"),
      required_field<&D::severity, read_severity>("severity"),
      required_field<&D::message, read_string>("message"),
      optional_field<&D::suggestion, read_string>("suggestion"),
      optional_field<&D::fix, read_fix>("fix"),
      required_field<&D::file, read_string>("file"),
      required_field<&D::start, read_i64>("start"),
      required_field<&D::end, read_i64>("end"),
      required_field<&D::line, read_i64>("line"),
      required_field<&D::column, read_i64>("column"),
      required_field<&D::end_line, read_i64>("end_line"),
      required_field<&D::end_column, read_i64>("end_column"),
  };
  return read_record(v, "TonvelDiagnostic", fields);
}

Read<CompileStats> read_stats(JsonValue v) {
  using S = CompileStats;
  static constexpr std::array fields{
      required_field<&S::total_us, read_number>("total_us"),
      required_field<&S::lex_us, read_number>("lex_us"),
      required_field<&S::parse_us, read_number>("parse_us"),
      required_field<&S::sema_us, read_number>("sema_us"),
      required_field<&S::graph_us, read_number>("graph_us"),
      required_field<&S::cache_hit, read_bool>("cache_hit"),
      required_field<&S::events, read_i64>("events"),
      required_field<&S::tracks, read_i64>("tracks"),
      required_field<&S::max_polyphony, read_i64>("max_polyphony"),
      required_field<&S::nodes, read_i64>("nodes"),
      required_field<&S::estimated_memory_bytes, read_i64>("estimated_memory_bytes"),
      required_field<&S::duration_sec, read_number>("duration_sec"),
  };
  return read_record(v, "CompileStats", fields);
}

Read<OverrideConflict> read_conflict(JsonValue v) {
  static constexpr std::array fields{
      required_field<&OverrideConflict::kind, read_string>("kind"),
      required_field<&OverrideConflict::index, read_i64>("index"),
      required_field<&OverrideConflict::reason, read_string>("reason"),
  };
  return read_record(v, "OverrideConflict", fields);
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

std::string TonvelDiagnostic::id() const { return fmt::format("{}:{}:{}:{}", file, start, end, code); }

std::vector<TonvelDiagnostic> CompileResult::errors() const {
  return of_severity(diagnostics, DiagnosticSeverity::Error);
}

std::vector<TonvelDiagnostic> CompileResult::warnings() const {
  return of_severity(diagnostics, DiagnosticSeverity::Warning);
}

std::expected<CompileResult, std::string> read_compile_result(JsonValue v) {
  using C = CompileResult;
  static constexpr std::array fields{
      required_field<&C::ok, read_bool>("ok"),
      required_field<&C::diagnostics, read_list<read_diagnostic>>("diagnostics"),
      required_field<&C::stats, read_stats>("stats"),
      required_field<&C::conflicts, read_list<read_conflict>>("conflicts"),
      optional_field<&C::timeline, read_timeline>("timeline"),
  };
  return read_record(v, "CompileResult", fields);
}

std::expected<EngineLoadResult, std::string> read_engine_load_result(JsonValue v) {
  using L = EngineLoadResult;
  static constexpr std::array fields{
      required_field<&L::ok, read_bool>("ok"),
      optional_field<&L::error, read_string>("error"),
      optional_field<&L::prepare_us, read_number>("prepare_us"),
      optional_field<&L::voices, read_i64>("voices"),
      optional_field<&L::nodes, read_i64>("nodes"),
      optional_field<&L::latency_frames, read_i64>("latency_frames"),
  };
  return read_record(v, "EngineLoadResult", fields);
}

}  // namespace tonvel_bridge

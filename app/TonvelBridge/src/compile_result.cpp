/*
 * Reads, writes and hashes the records of a compile session's answers: diagnostics and their
 * fixes, compile statistics, override conflicts, the compile result and the engine load result.
 * Each record is described once, by a constexpr table whose entries pair a member, a JSON key and
 * a reader, marked required or optional. The same table drives read_record, field::write and
 * field::hash, so a field added to a table is read, written and hashed alike. Severity travels as
 * text and maps to the enum by its position in kSeverityTexts.
 */
#include "tonvel_bridge/compile_result.hpp"

#include <array>

#include <fmt/core.h>

#include "record_fields.hpp"

namespace tonvel_bridge {

namespace {

using namespace json;

// One row per severity, in sorting order.
constexpr std::array<std::string_view, 4> kSeverityTexts{"error", "warning", "info", "hint"};

// Reads a string, then maps it through severity_from_text. A non-string fails with read_string's
// error; a string that names no severity fails with an invalid-value error at v that lists the
// four accepted texts.
Read<DiagnosticSeverity> read_severity(JsonValue v) {
  auto text = read_string(v);
  if (!text) return std::unexpected(std::move(text.error()));
  auto severity = severity_from_text(*text);
  if (!severity) {
    return std::unexpected(tonvel_base::invalid_value(v, "one of `error`, `warning`, `info`, `hint`"));
  }
  return *severity;
}

// All four keys of a fix are required; start and end are read as 64-bit integers.
constexpr std::array kDiagnosticFixFields{
    field::required<&DiagnosticFix::title, read_string>("title"),
    field::required<&DiagnosticFix::start, read_i64>("start"),
    field::required<&DiagnosticFix::end, read_i64>("end"),
    field::required<&DiagnosticFix::replacement, read_string>("replacement"),
};
// The reading form of the table, built at compile time; the write and hash functions below take
// the field array itself.
constexpr auto kDiagnosticFixRows = field::rows(kDiagnosticFixFields);

Read<DiagnosticFix> read_fix(JsonValue v) {
  return read_record(v, "DiagnosticFix", kDiagnosticFixRows);
}

// Only suggestion and fix are optional. Severity goes through read_severity, so an unknown
// severity text fails the whole diagnostic.
constexpr std::array kDiagnosticFields{
    field::required<&TonvelDiagnostic::code, read_string>("code"),
    field::required<&TonvelDiagnostic::severity, read_severity>("severity"),
    field::required<&TonvelDiagnostic::message, read_string>("message"),
    field::optional<&TonvelDiagnostic::suggestion, read_string>("suggestion"),
    field::optional<&TonvelDiagnostic::fix, read_fix>("fix"),
    field::required<&TonvelDiagnostic::file, read_string>("file"),
    field::required<&TonvelDiagnostic::start, read_i64>("start"),
    field::required<&TonvelDiagnostic::end, read_i64>("end"),
    field::required<&TonvelDiagnostic::line, read_i64>("line"),
    field::required<&TonvelDiagnostic::column, read_i64>("column"),
    field::required<&TonvelDiagnostic::end_line, read_i64>("end_line"),
    field::required<&TonvelDiagnostic::end_column, read_i64>("end_column"),
};
constexpr auto kDiagnosticRows = field::rows(kDiagnosticFields);

}  // namespace

// Visible outside this file; the compile result also reads each element of its diagnostics list
// through this function, by way of read_list.
std::expected<TonvelDiagnostic, std::string> read_diagnostic(JsonValue v) {
  return read_record(v, "TonvelDiagnostic", kDiagnosticRows);
}

namespace {

// Every key is required: the timings and duration_sec are read as numbers, and the counts as
// 64-bit integers.
constexpr std::array kCompileStatsFields{
    field::required<&CompileStats::total_us, read_number>("total_us"),
    field::required<&CompileStats::lex_us, read_number>("lex_us"),
    field::required<&CompileStats::parse_us, read_number>("parse_us"),
    field::required<&CompileStats::sema_us, read_number>("sema_us"),
    field::required<&CompileStats::graph_us, read_number>("graph_us"),
    field::required<&CompileStats::cache_hit, read_bool>("cache_hit"),
    field::required<&CompileStats::events, read_i64>("events"),
    field::required<&CompileStats::tracks, read_i64>("tracks"),
    field::required<&CompileStats::max_polyphony, read_i64>("max_polyphony"),
    field::required<&CompileStats::nodes, read_i64>("nodes"),
    field::required<&CompileStats::estimated_memory_bytes, read_i64>("estimated_memory_bytes"),
    field::required<&CompileStats::duration_sec, read_number>("duration_sec"),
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

// Copies every diagnostic of one severity and keeps their order. errors() and warnings() call it
// on each request, so each call builds a new vector.
std::vector<TonvelDiagnostic> of_severity(const std::vector<TonvelDiagnostic>& all, DiagnosticSeverity severity) {
  std::vector<TonvelDiagnostic> out;
  for (const TonvelDiagnostic& d : all) {
    if (d.severity == severity) out.push_back(d);
  }
  return out;
}

}  // namespace

// The enum's value indexes kSeverityTexts, so the enumerators must keep the table's order, with
// index 0 standing for "error".
std::string_view severity_text(DiagnosticSeverity severity) {
  return kSeverityTexts[static_cast<std::size_t>(severity)];
}

// Exact, case-sensitive comparison against the four texts: "Error" matches none and gives no
// severity.
std::optional<DiagnosticSeverity> severity_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kSeverityTexts.size(); ++i) {
    if (kSeverityTexts[i] == text) return static_cast<DiagnosticSeverity>(i);
  }
  return std::nullopt;
}

// Writes the same text that read_severity accepts, so a written severity reads back unchanged.
void write_json(JsonWriter& w, DiagnosticSeverity severity) { w.string(severity_text(severity)); }

// Joins file, start, end and code with colons: file "a", start 10, end 14 and code "x" give
// "a:10:14:x". Two diagnostics with the same file, span and code share an id.
std::string TonvelDiagnostic::id() const { return fmt::format("{}:{}:{}:{}", file, start, end, code); }

std::vector<TonvelDiagnostic> CompileResult::errors() const {
  return of_severity(diagnostics, DiagnosticSeverity::Error);
}

std::vector<TonvelDiagnostic> CompileResult::warnings() const {
  return of_severity(diagnostics, DiagnosticSeverity::Warning);
}

// Diagnostics and conflicts are required lists, each element read by its own reader. The timeline
// is optional and is read by read_timeline.
constexpr std::array kCompileResultFields{
    field::required<&CompileResult::ok, read_bool>("ok"),
    field::required<&CompileResult::diagnostics, read_list<read_diagnostic>>("diagnostics"),
    field::required<&CompileResult::stats, read_stats>("stats"),
    field::required<&CompileResult::conflicts, read_list<read_conflict>>("conflicts"),
    field::optional<&CompileResult::timeline, read_timeline>("timeline"),
};
constexpr auto kCompileResultRows = field::rows(kCompileResultFields);

std::expected<CompileResult, std::string> read_compile_result(JsonValue v) {
  return read_record(v, "CompileResult", kCompileResultRows);
}

// Only ok is required; an answer that holds just ok still reads, and every other member stays
// empty.
constexpr std::array kEngineLoadResultFields{
    field::required<&EngineLoadResult::ok, read_bool>("ok"),
    field::optional<&EngineLoadResult::error, read_string>("error"),
    field::optional<&EngineLoadResult::prepare_us, read_number>("prepare_us"),
    field::optional<&EngineLoadResult::voices, read_i64>("voices"),
    field::optional<&EngineLoadResult::nodes, read_i64>("nodes"),
    field::optional<&EngineLoadResult::latency_frames, read_i64>("latency_frames"),
};
constexpr auto kEngineLoadResultRows = field::rows(kEngineLoadResultFields);

std::expected<EngineLoadResult, std::string> read_engine_load_result(JsonValue v) {
  return read_record(v, "EngineLoadResult", kEngineLoadResultRows);
}

// Writing walks the same tables as reading, so key names and the handling of optional fields match
// on both sides.
void write_json(JsonWriter& w, const DiagnosticFix& r) { field::write(w, r, kDiagnosticFixFields); }
void write_json(JsonWriter& w, const TonvelDiagnostic& r) { field::write(w, r, kDiagnosticFields); }
void write_json(JsonWriter& w, const CompileStats& r) { field::write(w, r, kCompileStatsFields); }
void write_json(JsonWriter& w, const OverrideConflict& r) { field::write(w, r, kOverrideConflictFields); }
void write_json(JsonWriter& w, const CompileResult& r) { field::write(w, r, kCompileResultFields); }
void write_json(JsonWriter& w, const EngineLoadResult& r) { field::write(w, r, kEngineLoadResultFields); }

// Hashing walks the same field tables, so only the fields listed there take part in a hash.
std::size_t hash_value(const DiagnosticFix& r) { return field::hash(r, kDiagnosticFixFields); }
std::size_t hash_value(const TonvelDiagnostic& r) { return field::hash(r, kDiagnosticFields); }
std::size_t hash_value(const CompileStats& r) { return field::hash(r, kCompileStatsFields); }
std::size_t hash_value(const OverrideConflict& r) { return field::hash(r, kOverrideConflictFields); }
std::size_t hash_value(const CompileResult& r) { return field::hash(r, kCompileResultFields); }
std::size_t hash_value(const EngineLoadResult& r) { return field::hash(r, kEngineLoadResultFields); }

}  // namespace tonvel_bridge

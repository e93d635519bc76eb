#pragma once
// The typed answer of a compile (tonvel_compiler_compile) and of loading the
// compiled program into an engine (tonvel_engine_load). Plain values, read
// strictly: a missing or mistyped required key, or an unknown severity,
// fails the whole answer.

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"
#include "tonvel_bridge/timeline.hpp"

namespace tonvel_bridge {

// In sorting order: errors first.
enum class DiagnosticSeverity : std::uint8_t { Error, Warning, Info, Hint };

std::string_view severity_text(DiagnosticSeverity severity);
// Exact lower-case words only.
std::optional<DiagnosticSeverity> severity_from_text(std::string_view text);
// Written as its word.
void write_json(JsonWriter& w, DiagnosticSeverity severity);

struct DiagnosticFix {
  std::string title;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string replacement;

  bool operator==(const DiagnosticFix&) const = default;
};

struct TonvelDiagnostic {
  std::string code;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::string message;
  std::optional<std::string> suggestion;
  std::optional<DiagnosticFix> fix;
  // The source the range belongs to, as the compile named it.
  std::string file;
  // UTF-8 byte offsets; lines and columns (in characters) are 1-based.
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::int64_t end_line = 0;
  std::int64_t end_column = 0;

  // "file:start:end:code", the row identity in diagnostic lists.
  std::string id() const;

  bool operator==(const TonvelDiagnostic&) const = default;
};

struct CompileStats {
  double total_us = 0;
  double lex_us = 0;
  double parse_us = 0;
  double sema_us = 0;
  double graph_us = 0;
  bool cache_hit = false;
  std::int64_t events = 0;
  std::int64_t tracks = 0;
  std::int64_t max_polyphony = 0;
  std::int64_t nodes = 0;
  std::int64_t estimated_memory_bytes = 0;
  double duration_sec = 0;

  bool operator==(const CompileStats&) const = default;
};

// A studio edit that no longer matches the code.
struct OverrideConflict {
  // "strip", "note" or "added".
  std::string kind;
  std::int64_t index = 0;
  std::string reason;

  bool operator==(const OverrideConflict&) const = default;
};

struct CompileResult {
  bool ok = false;
  std::vector<TonvelDiagnostic> diagnostics;
  CompileStats stats;
  std::vector<OverrideConflict> conflicts;
  // Absent when the compile failed.
  std::optional<Timeline> timeline;

  std::vector<TonvelDiagnostic> errors() const;
  std::vector<TonvelDiagnostic> warnings() const;

  bool operator==(const CompileResult&) const = default;
};

// The load answer; an error document is also this record (ok false).
struct EngineLoadResult {
  bool ok = false;
  std::optional<std::string> error;
  std::optional<double> prepare_us;
  std::optional<std::int64_t> voices;
  std::optional<std::int64_t> nodes;
  std::optional<std::int64_t> latency_frames;

  bool operator==(const EngineLoadResult&) const = default;
};

[[nodiscard]] std::expected<TonvelDiagnostic, std::string> read_diagnostic(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<CompileResult, std::string> read_compile_result(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<EngineLoadResult, std::string> read_engine_load_result(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const DiagnosticFix& r);
void write_json(JsonWriter& w, const TonvelDiagnostic& r);
void write_json(JsonWriter& w, const CompileStats& r);
void write_json(JsonWriter& w, const OverrideConflict& r);
void write_json(JsonWriter& w, const CompileResult& r);
void write_json(JsonWriter& w, const EngineLoadResult& r);

std::size_t hash_value(const DiagnosticFix& r);
std::size_t hash_value(const TonvelDiagnostic& r);
std::size_t hash_value(const CompileStats& r);
std::size_t hash_value(const OverrideConflict& r);
std::size_t hash_value(const CompileResult& r);
std::size_t hash_value(const EngineLoadResult& r);

}  // namespace tonvel_bridge

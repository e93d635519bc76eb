#pragma once
// The body of the compile export: one compile of a main module for a
// session, the caller's sample rate and studio overrides applied to the new
// program, its mixing graph built, the program kept when all went well, and
// the answer {conflicts, diagnostics, ok, stats, timeline} as compact JSON.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/session.hpp"
#include "tonvel_base/json_read.hpp"
#include "tonvel_driver/compile.hpp"

namespace tonvel_ffi::compiler {

// Lowest and highest sample rate a caller may ask for.
inline constexpr std::uint64_t kMinSampleRate = 8000;
inline constexpr std::uint64_t kMaxSampleRate = 384000;

// What the compile reads from the caller's options.
struct ExportOptions {
  // Owns the tree `overrides` points into.
  std::unique_ptr<tonvel_base::JsonDocument> document;
  std::optional<std::string> composition;
  std::optional<std::uint32_t> sample_rate;
  // The "overrides" member when present, null included.
  std::optional<tonvel_base::JsonValue> overrides;
};

// Text that is not a JSON object counts as no options; a member of another
// kind than expected is ignored as if absent; a repeated key takes its last
// value.
ExportOptions read_export_options(std::optional<std::string_view> text);

// Steps after the compile itself: sample rate, overrides, graph, keeping the
// program, and the document. `start` is when the export began.
std::string compile_answer(TonvelCompiler& session, std::string_view name, tonvel_driver::Compiled compiled,
                           const ExportOptions& options, std::chrono::steady_clock::time_point start);

// `options` is the caller's options text, or nothing; text that is not a JSON
// object counts as no options. A failed compile leaves the session's
// program, sources and syntax tree as they were.
std::string compile_result(TonvelCompiler& session, std::string_view name, std::string_view source,
                           std::optional<std::string_view> options);

}  // namespace tonvel_ffi::compiler

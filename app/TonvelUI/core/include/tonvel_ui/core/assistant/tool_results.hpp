#pragma once
// What each of the assistant's tools answers the model, built from the
// values the agent gathered: the project's sources, the instrument registry,
// a compile, a render. The agent (in the models) validates the call, finds
// the document, runs the compiles and renders, and hands their results to
// these builders. Every failure is a text with the error flag set.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_bridge/editor_query.hpp"
#include "tonvel_bridge/registry.hpp"
#include "tonvel_bridge/render_export.hpp"
#include "tonvel_ui/core/assistant/assistant_records.hpp"
#include "tonvel_ui/core/json_value.hpp"

namespace tonvel_ui::core {

// The sources of a document: project-relative path to text.
using SourceMap = std::map<std::string, std::string>;

// What a tool answers: the text the model reads and the error flag.
struct ToolResult {
  std::string content;
  bool failed = false;

  bool operator==(const ToolResult&) const = default;
};

// A measured number as a result member: null when it is not finite (the
// peak of silence is -inf), which JSON cannot hold, so that one member says
// so rather than the whole result failing to be written.
JSONValue finite_or_null(double value);

// A call that failed validation ("invalid input: " and the problem), and
// any valid call once the document is gone.
ToolResult invalid_tool_input(std::string_view problem);
ToolResult document_closed_result();

// A text member of a call's input: "" when absent or not a text.
std::string text_argument(const JSONValue& input, std::string_view name);

// The source paths in text order: canonical composition first, then bytes.
std::vector<std::string> sorted_source_paths(const SourceMap& sources);

// One file of the project listing: the source's path, whether it is the
// main source, and its text cut at 200000 characters.
struct ProjectFile {
  std::string_view path;
  bool main = false;
  std::string_view text;
  bool truncated = false;

  bool operator==(const ProjectFile&) const = default;
};

// The listing in path order (views of `sources`).
std::vector<ProjectFile> project_files(const SourceMap& sources, std::string_view main_path);

// read_project: {"files": [{"path", "main", "text", "truncated"}]} of the
// listing, the whole clipped.
ToolResult read_project_result(const SourceMap& sources, std::string_view main_path);

// list_instruments asks the compiler's completions at the end of this
// 36-byte source: the standard instruments usable after `instrument name:`.
inline constexpr std::string_view kInstrumentProbe = "composition \"p\" {\n    instrument x: ";
inline constexpr std::int64_t kInstrumentProbeOffset = 36;

// The labels of the completions of kind "instrument", in order.
std::vector<std::string> standard_instrument_labels(const std::vector<tonvel_bridge::CompletionItem>& completions);

// "name [unit] min..max", the bounds in their shortest form with a point or
// an exponent: "mix [] 0.0..1.0", "cutoff [hertz] 20.0..20000.0".
std::string parameter_text(const tonvel_bridge::ParamDescription& parameter);

// list_instruments: {"standard_instruments", "engines", "effects"}, each
// filtered, when `query` is not empty, by its lower-cased form holding the
// lower-cased query (labels; an engine's model, title or family; an
// effect's kind or title), registry order kept, the whole clipped.
ToolResult list_instruments_result(const std::vector<std::string>& instrument_labels,
                                   const tonvel_bridge::TonvelRegistry& registry, std::string_view query);

// The overlays to change on the agent's compiler session before compiling
// `main_path` against `sources`: first remove those set earlier
// (`overlaid`) whose path is no longer a source, then set every source but
// the main one, in map order.
struct OverlayPlan {
  std::vector<std::string> remove;
  std::vector<std::pair<std::string, std::string>> set;

  bool operator==(const OverlayPlan&) const = default;
};
OverlayPlan overlay_plan(const std::set<std::string>& overlaid, const SourceMap& sources, std::string_view main_path);

// Diagnostics a compile check lists at most.
inline constexpr std::size_t kMaxCheckDiagnostics = 40;

// The compile check: {"ok", "diagnostics": the first 40, each {"code",
// "severity", "file", "line", "column", "message", "suggestion" (null when
// none)}}, with "tracks", "notes" and "duration_seconds" when the program
// has a timeline. Without a result (the compile could not run):
// {"diagnostics": [], "ok": false}.
JSONValue check_result(const std::optional<tonvel_bridge::CompileResult>& result);

// check: refuses a source over 4 MiB; otherwise the check's text, never
// clipped, the flag clear even when the source does not compile.
std::optional<ToolResult> check_refusal(std::string_view source);
ToolResult check_tool_result(const std::optional<tonvel_bridge::CompileResult>& result);

// propose_patch, before anything is compiled: a path that is no source
// (naming every path, sorted), a new text over 4 MiB, a new text equal to
// the current one as Unicode text.
std::optional<ToolResult> proposal_refusal(const SourceMap& sources, std::string_view path, std::string_view new_text);

// The sources as they would be after the change, and the main text to
// check: the changed map's main entry, or the new text when it has none.
struct PatchedProject {
  SourceMap sources;
  std::string main_text;
};
PatchedProject patched_project(SourceMap sources, const std::string& path, std::string new_text,
                               std::string_view main_path);

// The errors among the check's diagnostics, "CODE line L: message".
std::vector<std::string> proposal_errors(const std::optional<tonvel_bridge::CompileResult>& result);

// A pending proposal with a fresh id, its summary cut at 300 characters.
inline constexpr std::size_t kMaxSummaryCharacters = 300;
PatchProposal new_proposal(std::string path, std::string_view summary, std::string old_text, std::string new_text,
                           std::vector<std::string> errors);

// What the model learns of its proposal: that it waits for the user, and
// "It compiles." or the count of errors with the first five. When the check
// could not compile at all (`checked` false), it is told so rather than
// that the text compiles.
ToolResult proposal_recorded_result(const std::vector<std::string>& errors, bool checked);

// render_preview works in a fresh folder "tonvel-assistant-<UUID>" of the
// temporary folder and renders "preview.wav" there, 32-bit float.
inline constexpr std::string_view kPreviewFolderPrefix = "tonvel-assistant-";
tonvel_bridge::RenderOptions preview_render_options(const std::filesystem::path& folder);

// "the composition does not compile: " and its first five errors, when the
// compile failed.
std::optional<ToolResult> composition_refusal(const tonvel_bridge::CompileResult& result);

// The render's measured facts ("duration_seconds", "sample_rate",
// "sample_peak_dbfs", "true_peak_dbtp", "integrated_lufs",
// "render_speed_x_realtime"), or its error ("the render failed" without
// one).
ToolResult preview_result(const tonvel_bridge::RenderResult& result);

// inspect_spectrum: the time asked for, when it is a finite number of at
// least 0 (negative zero passes).
std::optional<double> spectrum_time(const JSONValue& input);
// The track asked for; none for the master (absent, null or not a text).
std::optional<std::string> spectrum_track(const JSONValue& input);
ToolResult spectrum_time_refusal();
ToolResult no_rendered_audio_result();

}  // namespace tonvel_ui::core

/*
 * Builds the texts that the assistant's tools return to the model, along with the plans and
 * records behind them: project listings and reads, instrument searches, compile checks, patch
 * proposals, preview renders and spectrum arguments. A ToolResult pairs that text with a failed
 * flag, and every failure here is a short plain phrase. Sources are a SourceMap from path to text,
 * and listings walk it in unicode text order so the model always sees the same order. Output is
 * bounded throughout: file texts are cut to a character limit, lists are capped, and whole results
 * pass through AssistantTools::clip. A proposal is screened by proposal_refusal, compiled from
 * patched_project, checked by proposal_errors, stored by new_proposal and reported by
 * proposal_recorded_result.
 */
#include "tonvel_ui/core/assistant/tool_results.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_ui/core/assistant/assistant_tools.hpp"
#include "tonvel_ui/core/assistant/diagnostic_line.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/text_case.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

using Object = JSONValue::Object;
using Array = JSONValue::Array;

// Errors a failed composition or proposal lists at most.
constexpr std::size_t kMaxListedErrors = 5;

// The second member true marks the result as failed for the model.
ToolResult failure(std::string text) { return {std::move(text), true}; }

// Joins at most limit items, so ["a","b","c"] with limit 2 and "; " gives "a; b"; no items give an
// empty text.
std::string joined(const std::vector<std::string>& items, std::size_t limit, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < limit; ++i) {
    if (i > 0) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

// Whether a text passes a lower-cased query (an empty query passes all).
bool matches(std::string_view text, std::string_view query) {
  // Only text is lower-cased here, so callers must pass a query that is already lower case.
  return query.empty() || lower_case(text).find(query) != std::string::npos;
}

Array preset_names(const std::vector<tonvel_bridge::PresetDescription>& presets) {
  Array names;
  for (const auto& preset : presets) names.emplace_back(preset.name);
  return names;
}

Array parameter_texts(const std::vector<tonvel_bridge::ParamDescription>& parameters) {
  Array texts;
  for (const auto& parameter : parameters) texts.emplace_back(parameter_text(parameter));
  return texts;
}

// Finite bounds are written in JSON number form; infinite or NaN bounds go through
// message_number_text, since JSON number text has no form for them.
std::string bound_text(double value) {
  return std::isfinite(value) ? tonvel_base::json_number_text(value) : tonvel_base::message_number_text(value);
}

// Sorts pointers into the map, so no text is copied; the pointers hold only while sources is
// unchanged.
std::vector<const SourceMap::value_type*> entries_in_text_order(const SourceMap& sources) {
  std::vector<const SourceMap::value_type*> entries;
  entries.reserve(sources.size());
  for (const auto& entry : sources) entries.push_back(&entry);
  std::ranges::sort(entries, unicode_less, [](const auto* entry) -> std::string_view { return entry->first; });
  return entries;
}

// The text is cut by characters, not bytes. truncated is set when the cut dropped anything, and
// main is set when the path equals main_path.
ProjectFile project_file(const SourceMap::value_type& entry, std::string_view main_path) {
  const std::string_view kept = first_characters(entry.second, AssistantLimits::kMaxFileCharacters);
  return {entry.first, entry.first == main_path, kept, kept.size() < entry.second.size()};
}

// Sums the notes of every track, widened to 64 bits.
std::int64_t note_count(const tonvel_bridge::Timeline& timeline) {
  std::int64_t notes = 0;
  for (const auto& track : timeline.tracks) notes += static_cast<std::int64_t>(track.notes.size());
  return notes;
}

}  // namespace

// JSON has no NaN or infinity, so those become null.
JSONValue finite_or_null(double value) { return std::isfinite(value) ? JSONValue(value) : JSONValue(); }

ToolResult invalid_tool_input(std::string_view problem) { return failure("invalid input: " + std::string(problem)); }

ToolResult document_closed_result() { return failure("the document is closed"); }

// A missing member, or one that is not a string, gives an empty text.
std::string text_argument(const JSONValue& input, std::string_view name) {
  const JSONValue* member = input.member(name);
  return member != nullptr ? member->string_value().value_or("") : std::string();
}

std::vector<std::string> sorted_source_paths(const SourceMap& sources) {
  std::vector<std::string> paths;
  paths.reserve(sources.size());
  for (const auto* entry : entries_in_text_order(sources)) paths.push_back(entry->first);
  return paths;
}

std::vector<ProjectFile> project_files(const SourceMap& sources, std::string_view main_path) {
  std::vector<ProjectFile> files;
  files.reserve(sources.size());
  for (const auto* entry : entries_in_text_order(sources)) files.push_back(project_file(*entry, main_path));
  return files;
}

ToolResult read_project_result(const SourceMap& sources, std::string_view main_path) {
  // The result is clipped, so files that would start beyond the clip are
  // never cut or written: the model reads the same text, and a large
  // project costs no more than a small one. Each piece begins and ends with
  // ASCII punctuation, so the characters of the pieces add up.
  constexpr std::size_t kClipAt = AssistantLimits::kMaxToolResultCharacters;
  // The opening is ASCII, so its byte count is also its character count.
  std::string text = "{\"files\":[";
  std::size_t characters = text.size();
  bool first = true;
  for (const auto* entry : entries_in_text_order(sources)) {
    // The check runs before each file, so the last file appended can carry the text past the clip,
    // and clip then cuts it.
    if (characters > kClipAt) break;
    const ProjectFile file = project_file(*entry, main_path);
    const std::string piece =
        JSONValue(Object{{"path", file.path}, {"main", file.main}, {"text", file.text}, {"truncated", file.truncated}})
            .text();
    if (!first) text.push_back(',');
    first = false;
    text.append(piece);
    // Adds the comma and the piece's characters, but stops counting at kClipAt + 1: beyond that,
    // all that matters is that the clip is passed.
    characters += 1 + character_prefix(piece, kClipAt + 1).count;
  }
  text.append("]}");
  // "]}" is appended even when the loop stopped early; clip then applies the overall limit to the
  // assembled text.
  return {AssistantTools::clip(text), false};
}

// Keeps only completions of kind "instrument", in the order given.
std::vector<std::string> standard_instrument_labels(const std::vector<tonvel_bridge::CompletionItem>& completions) {
  std::vector<std::string> labels;
  for (const auto& item : completions) {
    if (item.kind == "instrument") labels.push_back(item.label);
  }
  return labels;
}

// For example a parameter named "cutoff" with unit "Hz" and range 20 to 20000 reads like "cutoff
// [Hz] 20..20000".
std::string parameter_text(const tonvel_bridge::ParamDescription& parameter) {
  return fmt::format("{} [{}] {}..{}", parameter.name, parameter.unit, bound_text(parameter.min),
                     bound_text(parameter.max));
}

ToolResult list_instruments_result(const std::vector<std::string>& instrument_labels,
                                   const tonvel_bridge::TonvelRegistry& registry, std::string_view query) {
  // The query is lower-cased once. Engines match on model, title or family, effects match on kind
  // or title, and an empty query keeps everything.
  const std::string wanted = lower_case(query);
  Array labels;
  for (const std::string& label : instrument_labels) {
    if (matches(label, wanted)) labels.emplace_back(label);
  }
  Array engines;
  for (const auto& engine : registry.engines) {
    if (!matches(engine.model, wanted) && !matches(engine.title, wanted) && !matches(engine.family, wanted)) continue;
    engines.emplace_back(Object{{"model", engine.model},
                                {"family", engine.family},
                                {"title", engine.title},
                                {"presets", preset_names(engine.presets)},
                                {"parameters", parameter_texts(engine.params)}});
  }
  Array effects;
  for (const auto& effect : registry.effects) {
    if (!matches(effect.kind, wanted) && !matches(effect.title, wanted)) continue;
    effects.emplace_back(Object{{"kind", effect.kind},
                                {"title", effect.title},
                                {"presets", preset_names(effect.presets)},
                                {"parameters", parameter_texts(effect.params)}});
  }
  const JSONValue result(Object{
      {"standard_instruments", std::move(labels)}, {"engines", std::move(engines)}, {"effects", std::move(effects)}});
  return {AssistantTools::clip(result.text()), false};
}

// remove lists each overlaid path that is no longer among the sources. set lists every source
// except main_path, with its text.
OverlayPlan overlay_plan(const std::set<std::string>& overlaid, const SourceMap& sources, std::string_view main_path) {
  OverlayPlan plan;
  for (const std::string& path : overlaid) {
    if (!sources.contains(path)) plan.remove.push_back(path);
  }
  for (const auto& [path, text] : sources) {
    if (path != main_path) plan.set.emplace_back(path, text);
  }
  return plan;
}

// With no compile result, ok is false and the diagnostics are empty. Diagnostics are capped at
// kMaxCheckDiagnostics, and a missing suggestion is null.
JSONValue check_result(const std::optional<tonvel_bridge::CompileResult>& result) {
  if (!result) return Object{{"ok", false}, {"diagnostics", Array{}}};
  Array diagnostics;
  for (std::size_t i = 0; i < result->diagnostics.size() && i < kMaxCheckDiagnostics; ++i) {
    const tonvel_bridge::TonvelDiagnostic& d = result->diagnostics[i];
    diagnostics.emplace_back(Object{{"code", d.code},
                                    {"severity", tonvel_bridge::severity_text(d.severity)},
                                    {"file", d.file},
                                    {"line", d.line},
                                    {"column", d.column},
                                    {"message", d.message},
                                    {"suggestion", d.suggestion ? JSONValue(*d.suggestion) : JSONValue()}});
  }
  Object check{{"ok", result->ok}, {"diagnostics", std::move(diagnostics)}};
  // Track and note counts are written only when compiling produced a timeline, as doubles so that
  // they are JSON numbers.
  if (result->timeline) {
    check.emplace("tracks", static_cast<double>(result->timeline->tracks.size()));
    check.emplace("notes", static_cast<double>(note_count(*result->timeline)));
    check.emplace("duration_seconds", finite_or_null(result->timeline->duration_sec));
  }
  return check;
}

std::optional<ToolResult> check_refusal(std::string_view source) {
  // The size is measured in bytes against kMaxProposalBytes.
  if (source.size() > AssistantLimits::kMaxProposalBytes) return failure("the source is larger than 4 MiB");
  return std::nullopt;
}

ToolResult check_tool_result(const std::optional<tonvel_bridge::CompileResult>& result) {
  return {check_result(result).text(), false};
}

// Refuses an unknown path (listing every path, sorted), an oversized text, or a text identical to
// the current file. None means the proposal may go ahead.
std::optional<ToolResult> proposal_refusal(const SourceMap& sources, std::string_view path, std::string_view new_text) {
  const auto current = sources.find(std::string(path));
  if (current == sources.end()) {
    // Passing sources.size() as the limit lists every path.
    return failure(fmt::format("there is no source at '{}'; paths are: {}", path,
                               joined(sorted_source_paths(sources), sources.size(), ", ")));
  }
  if (new_text.size() > AssistantLimits::kMaxProposalBytes) return failure("the new text is larger than 4 MiB");
  if (same_text(new_text, current->second)) return failure("the new text is identical to the current file");
  return std::nullopt;
}

// sources is taken by value, so the caller's map is unchanged; path is added if it was absent.
PatchedProject patched_project(SourceMap sources, const std::string& path, std::string new_text,
                               std::string_view main_path) {
  sources[path] = new_text;
  const auto main = sources.find(std::string(main_path));
  // sources[path] already copied new_text, so moving it here is fine. When main_path is not in the
  // map, the new text is used as the main text.
  std::string main_text = main != sources.end() ? main->second : std::move(new_text);
  return {std::move(sources), std::move(main_text)};
}

// Collects only Error-severity diagnostics among the first kMaxCheckDiagnostics, so errors past
// that cap are not counted. No result gives an empty list.
std::vector<std::string> proposal_errors(const std::optional<tonvel_bridge::CompileResult>& result) {
  std::vector<std::string> errors;
  if (!result) return errors;
  for (std::size_t i = 0; i < result->diagnostics.size() && i < kMaxCheckDiagnostics; ++i) {
    const tonvel_bridge::TonvelDiagnostic& d = result->diagnostics[i];
    if (d.severity == tonvel_bridge::DiagnosticSeverity::Error) errors.push_back(diagnostic_line(d));
  }
  return errors;
}

// The summary is cut to kMaxSummaryCharacters characters; the other fields are moved in unchanged.
PatchProposal new_proposal(std::string path, std::string_view summary, std::string old_text, std::string new_text,
                           std::vector<std::string> errors) {
  PatchProposal proposal;
  proposal.path = std::move(path);
  proposal.summary = std::string(first_characters(summary, kMaxSummaryCharacters));
  proposal.old_text = std::move(old_text);
  proposal.new_text = std::move(new_text);
  proposal.errors = std::move(errors);
  return proposal;
}

// Never marked failed, because the proposal is recorded even when it does not compile. With 7
// errors the text reads "(7 error(s))" followed by the first five, joined by "; ".
ToolResult proposal_recorded_result(const std::vector<std::string>& errors, bool checked) {
  std::string text =
      "The proposal is recorded and shown to the user as a diff. Nothing has changed yet: the user must accept it. ";
  if (!checked) {
    text.append("WARNING: it could not be checked: the compiler gave no answer.");
  } else if (errors.empty()) {
    text.append("It compiles.");
  } else {
    text.append(fmt::format("WARNING: it does not compile ({} error(s)): {}", errors.size(),
                            joined(errors, kMaxListedErrors, "; ")));
  }
  return {std::move(text), false};
}

// Renders to preview.wav inside folder, as 32-bit floating-point samples.
tonvel_bridge::RenderOptions preview_render_options(const std::filesystem::path& folder) {
  tonvel_bridge::RenderOptions options((folder / "preview.wav").string());
  options.bit_depth = 32;
  options.floating_point = true;
  return options;
}

// Refuses only when compiling failed, listing up to kMaxListedErrors error lines.
std::optional<ToolResult> composition_refusal(const tonvel_bridge::CompileResult& result) {
  if (result.ok) return std::nullopt;
  std::vector<std::string> errors;
  for (const auto& d : result.errors()) errors.push_back(diagnostic_line(d));
  return failure("the composition does not compile: " + joined(errors, kMaxListedErrors, "; "));
}

ToolResult preview_result(const tonvel_bridge::RenderResult& result) {
  // A render that failed, or that produced no file, gives its error text, or "the render failed"
  // when it has none.
  if (!result.ok || result.files.empty()) return failure(result.error.value_or("the render failed"));
  const tonvel_bridge::RenderedFile& file = result.files.front();
  // Clamping the rate to at least 1 keeps a sample rate of 0 from dividing by zero; the duration
  // is then frames / 1.
  const double rate = static_cast<double>(std::max<std::int64_t>(file.sample_rate, 1));
  const JSONValue facts(Object{
      {"duration_seconds", static_cast<double>(file.frames) / rate},
      {"sample_rate", static_cast<double>(file.sample_rate)},
      {"sample_peak_dbfs", finite_or_null(file.peak_db)},
      {"true_peak_dbtp", finite_or_null(file.true_peak_db)},
      {"integrated_lufs", finite_or_null(file.lufs)},
      {"render_speed_x_realtime",
       static_cast<double>(tonvel_base::saturating_cast<std::int64_t>(std::round(result.realtime_factor)))},
  });
  return {facts.text(), false};
}

// A missing or non-number value, NaN, infinity or a negative value gives none;
// spectrum_time_refusal holds the matching text.
std::optional<double> spectrum_time(const JSONValue& input) {
  const JSONValue* member = input.member("at_seconds");
  const std::optional<double> seconds = member != nullptr ? member->number_value() : std::nullopt;
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::nullopt;
  return seconds;
}

// None when the member is absent or is not a string.
std::optional<std::string> spectrum_track(const JSONValue& input) {
  const JSONValue* member = input.member("track");
  return member != nullptr ? member->string_value() : std::nullopt;
}

ToolResult spectrum_time_refusal() { return failure("at_seconds must be a non-negative number"); }

ToolResult no_rendered_audio_result() {
  return failure(
      "no rendered audio is available for that track: compile the composition in the app and wait for the "
      "preview, and check the track name");
}

}  // namespace tonvel_ui::core

/*
 * Builds compiler diagnostics, compile results and model replies with fixed, predictable contents,
 * so the course and composer tests can state exact message texts and counts. Error codes are
 * numbered from their line, and successful compiles carry a fixed title and duration. Replies
 * default to a normal end and model "m-1".
 */
#pragma once
// Diagnostics, compile results and replies for the composer's tests.

#include <optional>
#include <string>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_ui/core/assistant/conversation.hpp"

namespace tonvel_ui::core::testing {

inline tonvel_bridge::TonvelDiagnostic diagnostic(std::string code, tonvel_bridge::DiagnosticSeverity severity,
                                                  std::int64_t line, std::string message,
                                                  std::optional<std::string> suggestion = std::nullopt) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = std::move(code);
  d.severity = severity;
  d.line = line;
  d.column = line + 1;
  d.message = std::move(message);
  d.suggestion = std::move(suggestion);
  return d;
}

inline tonvel_bridge::TonvelDiagnostic error_at(std::int64_t line) {
  // The code is 100 plus the line, so error_at(20) is E120 with the message "problem 20".
  return diagnostic("E" + std::to_string(100 + line), tonvel_bridge::DiagnosticSeverity::Error, line,
                    "problem " + std::to_string(line));
}

// A compile that succeeded with a timeline of tracks holding these numbers
// of notes.
inline tonvel_bridge::CompileResult compiled_with_notes(std::vector<int> notes_per_track,
                                                        std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics = {}) {
  tonvel_bridge::CompileResult result;
  result.ok = true;
  result.diagnostics = std::move(diagnostics);
  tonvel_bridge::Timeline timeline;
  // Title and duration are fixed whatever program was compiled; the tests read them back as the
  // piece's title and length.
  timeline.title = "Evening";
  timeline.duration_sec = 31.5;
  for (int notes : notes_per_track) {
    tonvel_bridge::TimelineTrack track;
    // Notes are default-constructed; only their count matters.
    track.notes.resize(static_cast<std::size_t>(notes));
    timeline.tracks.push_back(std::move(track));
  }
  result.timeline = std::move(timeline);
  return result;
}

inline tonvel_bridge::CompileResult failed_with(std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics) {
  // Only the diagnostics are set; ok and the timeline keep CompileResult's defaults, which the
  // tests treat as a failed compile.
  tonvel_bridge::CompileResult result;
  result.diagnostics = std::move(diagnostics);
  return result;
}

inline tonvel_bridge::CompileResult failed_with_errors(int count) {
  std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics;
  for (int i = 1; i <= count; ++i) diagnostics.push_back(error_at(i));
  return failed_with(std::move(diagnostics));
}

inline AssistantReply reply_with(std::string text, StopKind stop = {StopKind::End{}}, std::string model = "m-1") {
  AssistantReply reply;
  reply.text = std::move(text);
  reply.stop = std::move(stop);
  reply.model = std::move(model);
  return reply;
}

// An answer holding one program (whose text names `title`).
inline AssistantReply program_reply(std::string_view title, std::string model = "m-1") {
  // The program sits between prose lines, so extraction has to find the fenced block.
  return reply_with("Here it is.\n```tonvel\ncomposition \"" + std::string(title) + "\" {}\n```\nEnjoy.",
                    {StopKind::End{}}, std::move(model));
}

}  // namespace tonvel_ui::core::testing

#include "tonvel_ui/core/assistant/composer_course.hpp"

#include <algorithm>

#include "tonvel_ui/core/assistant/diagnostic_line.hpp"

namespace tonvel_ui::core {
namespace {

// A peak that was not measured compares as this low.
constexpr double kUnmeasuredPeakDb = -200.0;

double comparable_peak(const ComposedPiece& piece) { return piece.peak_db.value_or(kUnmeasuredPeakDb); }

bool has_a_note(const tonvel_bridge::Timeline& timeline) {
  return std::ranges::any_of(timeline.tracks, [](const auto& track) { return !track.notes.empty(); });
}

std::vector<std::string> diagnostic_lines(const std::vector<tonvel_bridge::TonvelDiagnostic>& diagnostics) {
  std::vector<std::string> lines;
  lines.reserve(diagnostics.size());
  for (const auto& d : diagnostics) lines.push_back(diagnostic_line(d));
  return lines;
}

}  // namespace

ComposerCourse::ComposerCourse(std::string_view prompt, std::string_view knowledge)
    : system_prompt_(Composer::system_prompt(knowledge)) {
  turns_.push_back(AssistantTurn::user(Composer::first_request(prompt)));
}

void ComposerCourse::answer(std::string message) {
  turns_.push_back(AssistantTurn::assistant(reply_.text, {}, reply_.raw));
  turns_.push_back(AssistantTurn::user(std::move(message)));
}

ComposedPiece ComposerCourse::kept_at_current_attempt() const {
  ComposedPiece piece = *kept_;
  piece.attempts = attempt_;
  return piece;
}

ComposedPiece ComposerCourse::chosen(ComposedPiece fresh) const {
  if (kept_ && comparable_peak(*kept_) > comparable_peak(fresh)) return kept_at_current_attempt();
  return fresh;
}

ComposerCourse::ReplyStep ComposerCourse::take_reply(const AssistantReply& reply) {
  if (const auto* refusal = std::get_if<StopKind::Refusal>(&reply.stop.value)) {
    return Fail{ComposerError{ComposerError::Refused{refusal->explanation}}};
  }
  reply_ = reply;
  std::optional<std::string> program = Composer::extract_program(reply.text);
  if (!program) {
    if (kept_) return Finish{kept_at_current_attempt()};
    if (reply.stop.is<StopKind::MaxTokens>()) return Fail{ComposerError{ComposerError::Truncated{}}};
    if (attempt_ >= Composer::kMaxAttempts || previous_had_program_)
      return Fail{ComposerError{ComposerError::NoCode{}}};
    answer(std::string(Composer::kReminder));
    previous_had_program_ = false;
    ++attempt_;
    return NextRequest{};
  }
  program_ = *program;
  return Compile{std::move(*program)};
}

ComposedPiece ComposerCourse::piece_of(const tonvel_bridge::CompileResult& result) const {
  const tonvel_bridge::Timeline& timeline = *result.timeline;
  ComposedPiece piece;
  piece.source = program_;
  piece.title = timeline.title;
  piece.tracks = static_cast<std::int64_t>(timeline.tracks.size());
  for (const auto& track : timeline.tracks) piece.notes += static_cast<std::int64_t>(track.notes.size());
  piece.duration_sec = timeline.duration_sec;
  piece.attempts = attempt_;
  piece.warnings = diagnostic_lines(result.warnings());
  piece.model = reply_.model;
  return piece;
}

ComposerCourse::CompileStep ComposerCourse::take_compile(const tonvel_bridge::CompileResult& result, bool measuring) {
  if (result.ok && result.timeline && has_a_note(*result.timeline)) {
    ComposedPiece piece = piece_of(result);
    if (measuring) return Measure{std::move(piece)};
    return Finish{chosen(std::move(piece))};
  }
  if (kept_) return Finish{kept_at_current_attempt()};
  std::vector<std::string> errors;
  if (result.ok) {
    answer(std::string(Composer::kNoNoteMessage));
  } else {
    std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics = result.errors();
    if (diagnostics.empty()) diagnostics = result.diagnostics;
    errors = diagnostic_lines(diagnostics);
    answer(Composer::repair_message(diagnostics));
  }
  if (attempt_ >= Composer::kMaxAttempts) {
    return Fail{ComposerError{ComposerError::StillFailing{attempt_, std::move(errors)}}};
  }
  previous_had_program_ = true;
  ++attempt_;
  return NextRequest{};
}

ComposerCourse::MeasureStep ComposerCourse::take_measurement(ComposedPiece piece) {
  const bool quiet = piece.peak_db && *piece.peak_db < Composer::kQuietPeakDb;
  if (quiet && !louder_asked_ && attempt_ < Composer::kMaxAttempts) {
    answer(Composer::level_message(*piece.peak_db, piece.lufs));
    kept_ = std::move(piece);
    louder_asked_ = true;
    previous_had_program_ = true;
    ++attempt_;
    return NextRequest{};
  }
  return Finish{chosen(std::move(piece))};
}

}  // namespace tonvel_ui::core

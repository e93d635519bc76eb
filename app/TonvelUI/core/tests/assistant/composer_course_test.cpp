/*
 * Drives ComposerCourse, the state machine behind a composing request, with canned replies and
 * compile results. Each of take_reply, take_compile and take_measurement returns the next step as
 * a variant: compile this program, measure this piece, send another request, finish, or fail. A
 * course allows four requests, and compile errors, programs without notes and answers without a
 * program each use one up. A piece too quiet to hear triggers one request for a louder version,
 * after which the louder of the two is kept. The turns list records what goes back to the model.
 */
#include "tonvel_ui/core/assistant/composer_course.hpp"

#include <gtest/gtest.h>

#include <string>

#include "composer_fixtures.hpp"

namespace tonvel_ui::core {
namespace {

using testing::compiled_with_notes;
using testing::failed_with;
using testing::failed_with_errors;
using testing::program_reply;
using testing::reply_with;
using Course = ComposerCourse;

template <typename Step, typename Variant>
const Step& as(const Variant& step) {
  const Step* got = std::get_if<Step>(&step);
  if (got == nullptr) ADD_FAILURE() << "the course took another step (index " << step.index() << ")";
  static const Step none{};
  return got != nullptr ? *got : none;
}

// Answers the current request with a program that compiles with notes and
// measures `peak`; the step the measurement leads to.
Course::MeasureStep measured_answer(Course& course, std::string_view title, std::optional<double> peak) {
  // Passing true to take_compile lets the course ask for a measurement; with false it finishes
  // without measuring, as a later test shows.
  as<Course::Compile>(course.take_reply(program_reply(title)));
  ComposedPiece piece = as<Course::Measure>(course.take_compile(compiled_with_notes({3}), true)).piece;
  piece.peak_db = peak;
  // Loudness is set 8 below the peak, so a peak of -20.0 reads as -28.0 LUFS in the level message.
  // With no peak both stay unset, as for a failed render.
  if (peak) piece.lufs = *peak - 8;
  return course.take_measurement(std::move(piece));
}

const std::string& last_user_text(const Course& course) {
  // Assumes the last turn is from the user; otherwise std::get throws std::bad_variant_access.
  return std::get<AssistantTurn::User>(course.turns().back().value).text;
}

TEST(ComposerCourse, AProgramThatCompilesLoudEnoughEndsAfterOneRequest) {
  Course course("  a waltz \n", "KNOW");
  EXPECT_EQ(course.system_prompt(), Composer::system_prompt("KNOW"));
  ASSERT_EQ(course.turns().size(), 1u);
  // The request is trimmed of surrounding spaces and newlines before it is wrapped.
  EXPECT_EQ(last_user_text(course), "Write a Tonvel composition for this request:\n\na waltz");
  EXPECT_EQ(course.request_progress(), "Writing the piece\u2026");

  const auto compile = as<Course::Compile>(course.take_reply(program_reply("Waltz", "model-7")));
  EXPECT_EQ(compile.program, "composition \"Waltz\" {}\n");
  const tonvel_bridge::CompileResult result = compiled_with_notes(
      {0, 4, 2}, {testing::diagnostic("W2", tonvel_bridge::DiagnosticSeverity::Warning, 5, "unused value")});
  const ComposedPiece piece = as<Course::Measure>(course.take_compile(result, true)).piece;
  EXPECT_EQ(piece.source, "composition \"Waltz\" {}\n");
  // The title comes from the compiled timeline, not from the name in the program text.
  EXPECT_EQ(piece.title, "Evening");
  EXPECT_EQ(piece.tracks, 3);
  // Notes are summed over the tracks: 0 + 4 + 2 = 6.
  EXPECT_EQ(piece.notes, 6);
  EXPECT_EQ(piece.duration_sec, 31.5);
  EXPECT_EQ(piece.attempts, 1);
  // Warnings are kept as code, line and message.
  EXPECT_EQ(piece.warnings, std::vector<std::string>{"W2 line 5: unused value"});
  EXPECT_EQ(piece.model, "model-7");

  ComposedPiece measured = piece;
  measured.peak_db = -9.0;
  // A peak of -9.0 is loud enough, so the measured piece is returned unchanged after one request.
  EXPECT_EQ(as<Course::Finish>(course.take_measurement(measured)).piece, measured);
}

TEST(ComposerCourse, AQuietPieceAsksOnceForALouderOne) {
  struct Case {
    const char* name;
    std::optional<double> second_peak;
    const char* returned;
  };
  const Case cases[] = {
      {"the louder second piece", -8.5, "Second"},
      {"the first piece, still louder", -25.0, "First"},
      {"equal peaks give the new piece", -20.0, "Second"},
      {"an unmeasured second piece counts -200", std::nullopt, "First"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Course course("quiet", "");
    // A first peak of -20.0 is too quiet, so the course sends the level message as a new request
    // and moves to attempt 2.
    ASSERT_TRUE(std::holds_alternative<Course::NextRequest>(measured_answer(course, "First", -20.0)));
    EXPECT_EQ(course.attempt(), 2);
    // The progress text for any attempt after the first reads as error correction, even when the
    // request is for loudness.
    EXPECT_EQ(course.request_progress(), "Correcting compiler errors (attempt 2 of 4)\u2026");
    EXPECT_TRUE(last_user_text(course).starts_with(
        "The program compiles. Rendered offline it measures: sample peak -20.0 dBFS, integrated loudness -28.0 LUFS."));
    // The louder peak wins and a tie goes to the newer piece. An unmeasured piece counts as -200,
    // so it loses to a measured one. Attempts stay at 2 whichever piece is kept.
    const ComposedPiece returned = as<Course::Finish>(measured_answer(course, "Second", c.second_peak)).piece;
    EXPECT_EQ(returned.source, "composition \"" + std::string(c.returned) + "\" {}\n");
    EXPECT_EQ(returned.attempts, 2);
  }
}

TEST(ComposerCourse, TheKeptPieceStandsWhenTheLouderAnswerFails) {
  Course failing("quiet", "");
  measured_answer(failing, "First", -20.0);
  as<Course::Compile>(failing.take_reply(program_reply("Second")));
  const std::size_t turns = failing.turns().size();
  // Once a quiet piece is kept, a failed compile of its replacement ends the course with the kept
  // piece instead of spending another attempt.
  const ComposedPiece kept = as<Course::Finish>(failing.take_compile(failed_with_errors(2), true)).piece;
  EXPECT_EQ(kept.peak_db, -20.0);
  EXPECT_EQ(kept.attempts, 2);
  EXPECT_EQ(failing.turns().size(), turns);  // the errors are not sent back

  Course silent("quiet", "");
  measured_answer(silent, "First", -20.0);
  // An answer without a program at this stage also returns the kept piece.
  EXPECT_EQ(as<Course::Finish>(silent.take_reply(reply_with("I cannot make it louder."))).piece.attempts, 2);
}

TEST(ComposerCourse, LoudEnoughUnmeasuredOrLateQuietPiecesAreReturned) {
  Course exact("x", "");
  // -16.0 counts as loud enough, so no louder version is asked for.
  EXPECT_EQ(as<Course::Finish>(measured_answer(exact, "A", -16.0)).piece.peak_db, -16.0);

  Course unmeasured("x", "");  // a failed render
  EXPECT_FALSE(as<Course::Finish>(measured_answer(unmeasured, "A", std::nullopt)).piece.peak_db);

  Course without_folder("x", "");
  as<Course::Compile>(without_folder.take_reply(program_reply("A")));
  // Without measuring, the piece finishes straight from the compile.
  EXPECT_EQ(as<Course::Finish>(without_folder.take_compile(compiled_with_notes({1}), false)).piece.attempts, 1);

  Course late("x", "");
  // Three failed compiles use attempts 1 to 3. The fourth piece is quiet but no request is left,
  // so it is returned as it is.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    as<Course::Compile>(late.take_reply(program_reply("A")));
    as<Course::NextRequest>(late.take_compile(failed_with_errors(1), true));
  }
  const ComposedPiece quiet = as<Course::Finish>(measured_answer(late, "A", -30.0)).piece;
  EXPECT_EQ(quiet.peak_db, -30.0);
  EXPECT_EQ(quiet.attempts, 4);
}

TEST(ComposerCourse, CompileErrorsGoBackUntilTheFourthRequest) {
  Course course("x", "");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    as<Course::Compile>(course.take_reply(program_reply("A")));
    // Twenty-five errors fail, but only the first twenty, E101 to E120, go back in the message.
    as<Course::NextRequest>(course.take_compile(failed_with_errors(25), true));
    const std::string& message = last_user_text(course);
    EXPECT_NE(message.find("- E120 at line 20"), std::string::npos);
    EXPECT_EQ(message.find("E121"), std::string::npos);
  }
  // One opening request, plus an answer and a repair message for each of three attempts, make 7
  // turns.
  EXPECT_EQ(course.turns().size(), 7u);
  as<Course::Compile>(course.take_reply(program_reply("A")));
  // On the fourth failure the error keeps all 25 errors, not only the 20 that were sent.
  const ComposerError error = as<Course::Fail>(course.take_compile(failed_with_errors(25), true)).error;
  const auto& still = std::get<ComposerError::StillFailing>(error.reason);
  EXPECT_EQ(still.attempts, 4);
  ASSERT_EQ(still.errors.size(), 25u);
  EXPECT_EQ(still.errors.back(), "E125 line 25: problem 25");
}

TEST(ComposerCourse, ProgramsWithoutNotesOrWithoutErrorsListed) {
  Course silent("x", "");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    as<Course::Compile>(silent.take_reply(program_reply("A")));
    // A compile that succeeds with no notes in any track counts as a failed attempt and sends
    // kNoNoteMessage back.
    as<Course::NextRequest>(silent.take_compile(compiled_with_notes({0, 0}), true));
    EXPECT_EQ(last_user_text(silent), Composer::kNoNoteMessage);
  }
  as<Course::Compile>(silent.take_reply(program_reply("A")));
  // With no diagnostics at all, the failure lists nothing after the colon.
  EXPECT_EQ(as<Course::Fail>(silent.take_compile(compiled_with_notes({}), true)).error.error_description(),
            "After 4 attempts the program still does not compile: ");

  // A failed compile without an error diagnostic reports what it has.
  Course warned("x", "");
  // When a failed compile has only warnings, the failure lists those instead.
  for (int attempt = 1; attempt <= 4; ++attempt) {
    as<Course::Compile>(warned.take_reply(program_reply("A")));
    const auto step = warned.take_compile(
        failed_with({testing::diagnostic("W9", tonvel_bridge::DiagnosticSeverity::Warning, 2, "odd")}), true);
    if (attempt == 4) {
      EXPECT_EQ(std::get<ComposerError::StillFailing>(as<Course::Fail>(step).error.reason).errors,
                std::vector<std::string>{"W9 line 2: odd"});
    }
  }
}

TEST(ComposerCourse, AnswersWithoutAProgram) {
  Course four("x", "");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // Each answer without a program sends kReminder and uses an attempt.
    as<Course::NextRequest>(four.take_reply(reply_with("Let me think.")));
    EXPECT_EQ(last_user_text(four), Composer::kReminder);
  }
  EXPECT_EQ(four.attempt(), 4);
  EXPECT_EQ(as<Course::Fail>(four.take_reply(reply_with("Still thinking."))).error,
            ComposerError{ComposerError::NoCode{}});
  // Each answer goes back as the model's turn, with its raw content.
  ASSERT_EQ(four.turns().size(), 7u);
  EXPECT_EQ(std::get<AssistantTurn::Assistant>(four.turns()[1].value).text, "Let me think.");

  Course after_program("x", "");
  as<Course::Compile>(after_program.take_reply(program_reply("A")));
  as<Course::NextRequest>(after_program.take_compile(failed_with_errors(1), true));
  // After a program has been tried, an answer without one fails at once with NoCode instead of
  // getting a reminder.
  EXPECT_EQ(as<Course::Fail>(after_program.take_reply(reply_with("Sorry."))).error,
            ComposerError{ComposerError::NoCode{}});

  Course cut("x", "");
  // An answer stopped by the token limit fails as Truncated, even though it opens a tonvel block.
  EXPECT_EQ(as<Course::Fail>(cut.take_reply(reply_with("```tonvel\ncomposition", {StopKind::MaxTokens{}}))).error,
            ComposerError{ComposerError::Truncated{}});
}

TEST(ComposerCourse, ARefusalEndsTheCourseWhateverTheAnswerHolds) {
  Course course("x", "");
  AssistantReply refused = program_reply("A");
  refused.stop = {StopKind::Refusal{"policy"}};
  // A refusal stop ends the course even when the reply holds a program, and its reason is kept.
  EXPECT_EQ(as<Course::Fail>(course.take_reply(refused)).error, (ComposerError{ComposerError::Refused{"policy"}}));

  Course later("x", "");
  as<Course::NextRequest>(later.take_reply(reply_with("Hmm.")));
  // A refusal without a reason, on a later attempt, gives Refused with no reason.
  EXPECT_EQ(as<Course::Fail>(later.take_reply(reply_with("", {StopKind::Refusal{}}))).error,
            (ComposerError{ComposerError::Refused{}}));
}

}  // namespace
}  // namespace tonvel_ui::core

#pragma once
// The course of one composition, as decisions on plain values: the
// conversation so far, the piece kept aside while a louder version is asked
// for, and which step follows each answer, compile and measurement. The
// composer's run (in the models) performs the steps (requests, compiles,
// renders), checks for cancellation between them and reports progress; every
// choice about what comes next is made here.
//
// One run: send request 1 (system_prompt(), turns()); hand the reply to
// take_reply. `Compile` asks for the program to be compiled under
// Composer::kModuleName and the result handed to take_compile; `Measure`
// asks for the piece to be rendered and measured and handed to
// take_measurement; `NextRequest` means the conversation has grown and
// attempt() moved on: check for cancellation, report request_progress(),
// and send again. `Finish` and `Fail` end the run.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_ui/core/assistant/composer.hpp"
#include "tonvel_ui/core/assistant/conversation.hpp"

namespace tonvel_ui::core {

class ComposerCourse {
 public:
  struct Compile {
    std::string program;
    bool operator==(const Compile&) const = default;
  };
  struct Measure {
    ComposedPiece piece;
    bool operator==(const Measure&) const = default;
  };
  struct NextRequest {
    bool operator==(const NextRequest&) const = default;
  };
  struct Finish {
    ComposedPiece piece;
    bool operator==(const Finish&) const = default;
  };
  struct Fail {
    ComposerError error;
    bool operator==(const Fail&) const = default;
  };

  using ReplyStep = std::variant<Compile, NextRequest, Finish, Fail>;
  using CompileStep = std::variant<Measure, NextRequest, Finish, Fail>;
  using MeasureStep = std::variant<NextRequest, Finish>;

  // A course for the user's description and the description of the
  // language; the conversation starts with the first request.
  ComposerCourse(std::string_view prompt, std::string_view knowledge);

  // Sent with every request of the course.
  const std::string& system_prompt() const { return system_prompt_; }
  const std::vector<AssistantTurn>& turns() const { return turns_; }
  // The number of the request being made or answered, 1 to 4.
  int attempt() const { return attempt_; }
  // The progress text reported before the current request.
  std::string request_progress() const { return Composer::request_progress(attempt_); }

  // The answer to the current request. A refusal fails whatever the answer
  // holds. Without a program: the kept piece is returned when there is one;
  // otherwise an answer cut at the output limit fails as truncated, the
  // fourth answer or one after an answer that had a program fails with no
  // code, and any other is answered with the reminder.
  ReplyStep take_reply(const AssistantReply& reply);

  // The compile of the program take_reply gave. A result that is ok, has a
  // timeline and a note makes a piece: measured when `measuring` (a render
  // folder was given), else returned. Otherwise the kept piece is returned
  // when there is one; else the errors (or the no-note message) go back, and
  // after the fourth request the course fails as still failing.
  CompileStep take_compile(const tonvel_bridge::CompileResult& result, bool measuring);

  // The piece of the last Measure step, with its levels filled in when the
  // render succeeded. Too quiet (below Composer::kQuietPeakDb) the first
  // time, on request 1 to 3: it is kept and a louder version asked for.
  // Otherwise the louder of the kept piece and this one is returned.
  MeasureStep take_measurement(ComposedPiece piece);

 private:
  void answer(std::string message);
  ComposedPiece piece_of(const tonvel_bridge::CompileResult& result) const;
  ComposedPiece kept_at_current_attempt() const;
  ComposedPiece chosen(ComposedPiece fresh) const;

  std::string system_prompt_;
  std::vector<AssistantTurn> turns_;
  int attempt_ = 1;
  // The reply being acted on, and the program it held.
  AssistantReply reply_;
  std::string program_;
  // The too-quiet piece that led to the request for a louder one.
  std::optional<ComposedPiece> kept_;
  bool louder_asked_ = false;
  bool previous_had_program_ = false;
};

}  // namespace tonvel_ui::core

#pragma once
// The decisions of the assistant agent's reply loop, on plain values: what a
// sent message becomes, what each reply does to the two transcripts (the
// provider's turns and the visible messages), how a loop cut short leaves
// the provider transcript well formed, the journal rows, and whether a
// proposal may be applied. The agent (in the models) awaits the provider and
// the tools, checks for cancellation where it must, announces changes, and
// otherwise calls these.
//
// One pass of the loop: send system prompt, turns and the tool catalogue;
// add the reply's token counts; take_agent_reply. `RunTools`: a ToolRound
// over the reply's calls runs each in order (checking for cancellation
// before each) or refuses it, appends its journal row, then the round's
// notice (if any) and the turn of the outcomes, and goes round again. The exits:
// end_with_error (provider and transport errors, the round limit) and
// end_cancelled.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_records.hpp"
#include "tonvel_ui/core/assistant/conversation.hpp"

namespace tonvel_ui::core {

// The notices the agent adds (English; the views translate them).
inline constexpr std::string_view kStoppedNotice = "Stopped.";
inline constexpr std::string_view kDeclinedNotice = "The model declined this request.";
inline constexpr std::string_view kCutOffNotice = "The answer was cut off at the output limit. Ask it to continue.";
inline constexpr std::string_view kStaleProposalNotice =
    "The file changed after this proposal was made, so it was not applied. Ask for a new proposal.";
// What a call that never ran is answered with when a loop is cut short.
inline constexpr std::string_view kCancelledBeforeItRan = "cancelled before it ran";

// The two transcripts of one conversation.
struct AgentTranscript {
  // Sent whole with every request.
  std::vector<AssistantTurn> turns;
  // Shown to the user.
  std::vector<AssistantMessage> messages;

  bool operator==(const AgentTranscript&) const = default;
};

// The text of a message the user typed, trimmed of white space and line
// breaks; none when nothing is left.
std::optional<std::string> message_to_send(std::string_view text);

// When the last turn is an assistant turn with calls, answers every one of
// them with "cancelled before it ran" and the error flag (calls that had run
// included: their outcomes were never recorded). Says whether it did.
bool repair_dangling_tool_use(std::vector<AssistantTurn>& turns);

// A message the agent accepted: whatever a loop cut short left unanswered
// is answered first, then the user's turn and message are appended.
void begin_user_message(AgentTranscript& transcript, std::string text);

enum class AgentReplyOutcome : std::uint8_t {
  // The loop is over: a final answer, a refusal or the output limit.
  Ended,
  // Run the reply's calls.
  RunTools,
  // The round limit is reached: leave by the error exit with
  // AssistantError::too_many_rounds(AssistantLimits::kMaxRounds).
  TooManyRounds,
};

// Applies one reply, `rounds_done` rounds of tools after the user's
// message:
// - a refusal adds the declined notice (with the explanation), removes the
//   last turn (so a refused message is not sent again) and answers the
//   calls that removal leaves open;
// - the output limit adds the cut text as a message when there is one, the
//   cut-off notice, and the text as the last turn when it is not empty (a
//   "continue" then follows a well-formed transcript); calls are dropped;
// - any other adds the reply as a turn (unless it holds nothing at all),
//   with only the calls its round answers (calls_kept), and its text as a
//   message when not empty; without calls the loop ends, at the round
//   limit it stops, otherwise the tools run.
AgentReplyOutcome take_agent_reply(AgentTranscript& transcript, const AssistantReply& reply, int rounds_done);

// The error exit: answers open calls and adds the error's text as a notice.
void end_with_error(AgentTranscript& transcript, std::string text);

// The cancellation exit: answers open calls; the notice is cancel()'s.
void end_cancelled(AgentTranscript& transcript);

// How much of a tool's input and result a journal row keeps, in
// characters.
inline constexpr std::size_t kJournalInputCharacters = 400;
inline constexpr std::size_t kJournalResultCharacters = 600;

// The journal row of one tool run; the tool's name is cut to 100
// characters and "…" (the model chose it).
AssistantAction tool_journal_row(const ToolCall& call, std::string_view content, bool failed,
                                 std::chrono::system_clock::time_point now);

// The journal row of the user's decision on a proposal.
AssistantAction decision_journal_row(const PatchProposal& proposal, bool accepted,
                                     std::chrono::system_clock::time_point now);

// The proposal with this id; none when there is none.
PatchProposal* find_proposal(std::vector<PatchProposal>& proposals, const tonvel_project::Uuid& id);

enum class AcceptDecision : std::uint8_t {
  // No pending proposal, or the document is gone (it stays pending).
  Ignore,
  // The file is gone from the project or its text differs (as Unicode text)
  // from the one the proposal was made from: mark it rejected with the
  // stale notice, and write no journal row.
  Stale,
  // Apply the new text, mark it accepted, write the journal row.
  Apply,
};

// Whether an accept may apply `proposal` (none when not found) to the
// document whose sources are `sources` (none when the document is gone).
AcceptDecision decide_accept(const PatchProposal* proposal, const std::map<std::string, std::string>* sources);

// Follows the user's undo and redo of an applied proposal, by its file's
// text in `sources`: an accepted proposal whose file holds its old text
// again is undone, an undone one whose file holds its new text again is
// accepted. Other states, and texts that are neither (later edits), stay.
// Says whether the state moved.
bool follow_undo(PatchProposal& proposal, const std::map<std::string, std::string>& sources);

}  // namespace tonvel_ui::core

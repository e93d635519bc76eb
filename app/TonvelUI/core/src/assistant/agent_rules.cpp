/*
 * Keeps an assistant conversation consistent across each request cycle: user messages, provider
 * replies, errors and cancels update both the turns sent to the provider and the messages shown to
 * the user. A new user message, a refusal, an error and a cancel each call
 * repair_dangling_tool_use first, so the turns never end on an assistant turn whose tool calls go
 * unanswered. The rest builds journal rows for tool runs and patch decisions. It also follows a
 * patch proposal through accept, undo and redo by comparing the file's current text with the
 * proposal's old and new text.
 */
#include "tonvel_ui/core/assistant/agent_rules.hpp"

#include <algorithm>
#include <span>

#include "tonvel_ui/core/assistant/provider_answer.hpp"
#include "tonvel_ui/core/assistant/tool_round.hpp"
#include "tonvel_ui/core/unicode_text.hpp"

namespace tonvel_ui::core {
namespace {

using Role = AssistantMessage::Role;

void add_message(AgentTranscript& transcript, Role role, std::string text) {
  transcript.messages.push_back(AssistantMessage::make(role, std::move(text)));
}

// Whether the provider's own rendering of a reply holds anything to send
// back (an empty content list holds nothing).
bool has_raw_content(const std::optional<JSONValue>& raw) {
  // Absent or null holds nothing; a value that is not an array counts as content, and an array
  // counts only when it has at least one block.
  if (!raw || raw->is_null()) return false;
  const JSONValue::Array* blocks = raw->array();
  return blocks == nullptr || !blocks->empty();
}

}  // namespace

// Leading and trailing white space is dropped, so "  hi " sends "hi" and a blank text sends
// nothing.
std::optional<std::string> message_to_send(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Only the last turn is checked. If it is an assistant turn with calls, one tool-results turn is
// appended that answers each call by id with the cancelled text and the flag set. Returns whether
// a turn was added.
bool repair_dangling_tool_use(std::vector<AssistantTurn>& turns) {
  if (turns.empty()) return false;
  const auto* last = std::get_if<AssistantTurn::Assistant>(&turns.back().value);
  if (last == nullptr || last->calls.empty()) return false;
  std::vector<ToolOutcome> outcomes;
  outcomes.reserve(last->calls.size());
  for (const ToolCall& call : last->calls) outcomes.push_back({call.id, std::string(kCancelledBeforeItRan), true});
  turns.push_back(AssistantTurn::tool_results(std::move(outcomes)));
  return true;
}

void begin_user_message(AgentTranscript& transcript, std::string text) {
  repair_dangling_tool_use(transcript.turns);
  // The text is copied into the turn before it is moved into the message; swapping these two lines
  // would store an empty turn.
  transcript.turns.push_back(AssistantTurn::user(text));
  add_message(transcript, Role::User, std::move(text));
}

AgentReplyOutcome take_agent_reply(AgentTranscript& transcript, const AssistantReply& reply, int rounds_done) {
  if (const auto* refusal = std::get_if<StopKind::Refusal>(&reply.stop.value)) {
    std::string notice(kDeclinedNotice);
    if (refusal->explanation) notice.append(" ").append(*refusal->explanation);
    add_message(transcript, Role::Notice, std::move(notice));
    // The removed turn is the one the refusal answered, either the user's message or a round of
    // tool outcomes.
    if (!transcript.turns.empty()) transcript.turns.pop_back();
    // After a round of tools the removed turn held its outcomes: the calls
    // they answered are open again.
    repair_dangling_tool_use(transcript.turns);
    return AgentReplyOutcome::Ended;
  }
  // A cut reply keeps only its text; any calls it carried are not stored, so no tool round
  // follows.
  if (reply.stop.is<StopKind::MaxTokens>()) {
    if (!reply.text.empty()) {
      add_message(transcript, Role::Assistant, reply.text);
      transcript.turns.push_back(AssistantTurn::assistant(reply.text, {}));
    }
    // The notice comes after the cut text in the conversation.
    add_message(transcript, Role::Notice, std::string(kCutOffNotice));
    return AgentReplyOutcome::Ended;
  }
  // An empty assistant turn would make the next request malformed.
  if (!reply.text.empty() || !reply.calls.empty() || has_raw_content(reply.raw)) {
    const std::span<const ToolCall> kept = calls_kept(reply.calls);
    // calls_kept yields a leading part of the calls; when it is shorter, the raw rendering is left
    // out.
    if (kept.size() == reply.calls.size()) {
      transcript.turns.push_back(AssistantTurn::assistant(reply.text, reply.calls, reply.raw));
    } else {
      // The calls beyond those the round answers are dropped, from the
      // provider's own rendering too, which is rebuilt from text and calls.
      transcript.turns.push_back(
          AssistantTurn::assistant(reply.text, std::vector<ToolCall>(kept.begin(), kept.end())));
    }
  }
  if (!reply.text.empty()) add_message(transcript, Role::Assistant, reply.text);
  if (reply.calls.empty()) return AgentReplyOutcome::Ended;
  // The turn with its calls is already stored when the round limit stops here.
  if (rounds_done >= AssistantLimits::kMaxRounds) return AgentReplyOutcome::TooManyRounds;
  return AgentReplyOutcome::RunTools;
}

void end_with_error(AgentTranscript& transcript, std::string text) {
  repair_dangling_tool_use(transcript.turns);
  add_message(transcript, Role::Notice, std::move(text));
}

void end_cancelled(AgentTranscript& transcript) { repair_dangling_tool_use(transcript.turns); }

AssistantAction tool_journal_row(const ToolCall& call, std::string_view content, bool failed,
                                 std::chrono::system_clock::time_point now) {
  AssistantAction row;
  row.date = now;
  // Name, input and result are each cut to a fixed character count, so a long tool output keeps
  // only its start.
  row.tool = shortened(call.name, kMaxEchoedNameCharacters);
  row.input = std::string(first_characters(call.input.text(), kJournalInputCharacters));
  row.result = std::string(first_characters(content, kJournalResultCharacters));
  row.failed = failed;
  return row;
}

AssistantAction decision_journal_row(const PatchProposal& proposal, bool accepted,
                                     std::chrono::system_clock::time_point now) {
  AssistantAction row;
  row.date = now;
  row.tool = accepted ? AssistantAction::kAcceptedByUser : AssistantAction::kRejectedByUser;
  row.input = proposal.path;
  row.result = proposal.summary;
  return row;
}

PatchProposal* find_proposal(std::vector<PatchProposal>& proposals, const tonvel_project::Uuid& id) {
  const auto found = std::ranges::find(proposals, id, &PatchProposal::id);
  return found == proposals.end() ? nullptr : &*found;
}

// Ignore covers a missing proposal, one no longer pending, and no sources. Stale covers a file
// that has gone or whose text no longer matches old_text under same_text.
AcceptDecision decide_accept(const PatchProposal* proposal, const std::map<std::string, std::string>* sources) {
  if (proposal == nullptr || proposal->state != PatchProposal::State::Pending || sources == nullptr) {
    return AcceptDecision::Ignore;
  }
  const auto current = sources->find(proposal->path);
  if (current == sources->end() || !same_text(current->second, proposal->old_text)) return AcceptDecision::Stale;
  return AcceptDecision::Apply;
}

bool follow_undo(PatchProposal& proposal, const std::map<std::string, std::string>& sources) {
  using State = PatchProposal::State;
  if (proposal.state != State::Accepted && proposal.state != State::Undone) return false;
  const auto file = sources.find(proposal.path);
  if (file == sources.end()) return false;
  // Undo and redo restore the very bytes; no other edit is taken for them.
  const State now = file->second == proposal.old_text   ? State::Undone
                    : file->second == proposal.new_text ? State::Accepted
                                                        : proposal.state;
  if (now == proposal.state) return false;
  proposal.state = now;
  return true;
}

}  // namespace tonvel_ui::core

/*
 * Checks the assistant agent rules on a transcript that holds protocol turns alongside the
 * messages shown to the user. The tests cover trimming input, how a reply ends or runs tools, the
 * round limit, refusals and the output limit, repairing interrupted loops, journal rows, accepting
 * proposals, following undo and redo, and canonical text equality. ToolRound is driven by hand
 * through refusal, refuse and record to test the caps on calls per reply and on result bytes per
 * round. The helpers build calls, replies and the cancelled outcomes the rules write for calls
 * that never ran.
 */
#include "tonvel_ui/core/assistant/agent_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tonvel_ui/core/assistant/assistant_error.hpp"
#include "tonvel_ui/core/assistant/tool_round.hpp"

namespace tonvel_ui::core {
namespace {

using Role = AssistantMessage::Role;

// Each call has an empty object as input and defaults to read_project.
ToolCall call(std::string id, std::string name = "read_project") {
  return {std::move(id), std::move(name), JSONValue::Object{}};
}

// Replies default to an End stop with no calls.
AssistantReply agent_reply(std::string text, std::vector<ToolCall> calls = {}, StopKind stop = {StopKind::End{}}) {
  AssistantReply reply;
  reply.text = std::move(text);
  reply.calls = std::move(calls);
  reply.stop = std::move(stop);
  return reply;
}

std::vector<ToolOutcome> cancelled_outcomes(std::initializer_list<const char*> ids) {
  std::vector<ToolOutcome> outcomes;
  // Every outcome is flagged as an error with the text written for a call that never ran.
  for (const char* id : ids) outcomes.push_back({id, "cancelled before it ran", true});
  return outcomes;
}

// A transcript after one message and one round of two tools.
AgentTranscript after_one_round() {
  AgentTranscript t;
  begin_user_message(t, "hi");
  // The tool results are appended by hand, as a runner would after RunTools.
  EXPECT_EQ(take_agent_reply(t, agent_reply("", {call("c1"), call("c2", "check")}), 0), AgentReplyOutcome::RunTools);
  t.turns.push_back(AssistantTurn::tool_results({{"c1", "{}", false}, {"c2", "{}", false}}));
  return t;
}

// Collects the roles of the shown messages, not of the protocol turns.
std::vector<Role> roles(const AgentTranscript& t) {
  std::vector<Role> out;
  for (const AssistantMessage& m : t.messages) out.push_back(m.role);
  return out;
}

TEST(AgentRules, MessagesAreTrimmedAndBlankOnesDropped) {
  // Whitespace-only input is not sent; otherwise both ends are trimmed, including "\r\n".
  EXPECT_EQ(message_to_send(" \n\t "), std::nullopt);
  EXPECT_EQ(message_to_send("\n  fix line 3 \r\n"), "fix line 3");
}

TEST(AgentRules, RepliesEndOrRunTools) {
  AgentTranscript t;
  begin_user_message(t, "hi");
  EXPECT_EQ(take_agent_reply(t, agent_reply("Hello."), 0), AgentReplyOutcome::Ended);
  EXPECT_EQ(roles(t), (std::vector<Role>{Role::User, Role::Assistant}));
  EXPECT_EQ(t.turns.back(), AssistantTurn::assistant("Hello.", {}));

  // Calls run whatever the stop kind; an empty text shows nothing.
  AgentTranscript tools = after_one_round();
  // The tool reply had empty text, so it added no shown message.
  EXPECT_EQ(roles(tools), std::vector<Role>{Role::User});
  // A reply that has calls runs them even with an End stop.
  EXPECT_EQ(take_agent_reply(tools, agent_reply("Reading.", {call("c3")}, {StopKind::End{}}), 1),
            AgentReplyOutcome::RunTools);
  EXPECT_EQ(tools.messages.back().text, "Reading.");

  // A reply holding nothing adds no turn.
  AgentTranscript empty;
  begin_user_message(empty, "hi");
  AssistantReply nothing = agent_reply("");
  nothing.raw = JSONValue(JSONValue::Array{});
  // A reply with no text, no calls and an empty raw array adds no turn; only the user turn
  // remains.
  EXPECT_EQ(take_agent_reply(empty, nothing, 0), AgentReplyOutcome::Ended);
  EXPECT_EQ(empty.turns.size(), 1u);
  // A raw content block counts as content, so this reply does add a turn.
  nothing.raw = JSONValue(JSONValue::Array{JSONValue::Object{{"type", "thinking"}}});
  take_agent_reply(empty, nothing, 0);
  EXPECT_EQ(empty.turns.size(), 2u);
}

TEST(AgentRules, TheRoundLimitStopsWithEveryCallAnswered) {
  AgentTranscript t = after_one_round();
  // Reaching kMaxRounds stops the loop instead of running the two new calls.
  EXPECT_EQ(take_agent_reply(t, agent_reply("", {call("c8a"), call("c8b")}), AssistantLimits::kMaxRounds),
            AgentReplyOutcome::TooManyRounds);
  end_with_error(t, AssistantError::too_many_rounds(AssistantLimits::kMaxRounds).error_description());
  // end_with_error answers the stopped calls with cancelled outcomes, so every call still has a
  // result.
  EXPECT_EQ(t.turns.back(), AssistantTurn::tool_results(cancelled_outcomes({"c8a", "c8b"})));
  EXPECT_EQ(t.messages.back().role, Role::Notice);
  EXPECT_EQ(t.messages.back().text, "The assistant used 8 rounds of tools without finishing and was stopped.");
}

TEST(AgentRules, RefusalsDropTheLastTurn) {
  AgentTranscript first;
  begin_user_message(first, "write something bad");
  EXPECT_EQ(take_agent_reply(first, agent_reply("", {}, {StopKind::Refusal{"Against policy."}}), 0),
            AgentReplyOutcome::Ended);
  // A refused first reply also drops the user turn, while the user message and a notice stay
  // visible.
  EXPECT_TRUE(first.turns.empty());
  EXPECT_EQ(roles(first), (std::vector<Role>{Role::User, Role::Notice}));
  EXPECT_EQ(first.messages.back().text, "The model declined this request. Against policy.");

  // After a round of tools the outcomes go, and the calls are answered anew.
  AgentTranscript later = after_one_round();
  // The turns before were user, assistant with calls, and results. After the refusal the real
  // results are replaced by cancelled ones, and the refused reply's call and text are not kept.
  take_agent_reply(later, agent_reply("ignored", {call("c9")}, {StopKind::Refusal{}}), 1);
  ASSERT_EQ(later.turns.size(), 3u);
  EXPECT_EQ(later.turns.back(), AssistantTurn::tool_results(cancelled_outcomes({"c1", "c2"})));
  // Without a reason the notice ends after its first sentence.
  EXPECT_EQ(later.messages.back().text, "The model declined this request.");
}

TEST(AgentRules, TheOutputLimitKeepsTheCutText) {
  AgentTranscript cut;
  begin_user_message(cut, "long answer please");
  EXPECT_EQ(take_agent_reply(cut, agent_reply("Part one", {call("c1")}, {StopKind::MaxTokens{}}), 0),
            AgentReplyOutcome::Ended);
  // At the output limit the calls are dropped and only the cut text is kept.
  EXPECT_EQ(cut.turns.back(), AssistantTurn::assistant("Part one", {}));
  EXPECT_EQ(roles(cut), (std::vector<Role>{Role::User, Role::Assistant, Role::Notice}));
  EXPECT_EQ(cut.messages.back().text, "The answer was cut off at the output limit. Ask it to continue.");

  AgentTranscript silent;
  begin_user_message(silent, "x");
  // An empty cut reply adds no assistant turn or message, but the notice is still shown.
  take_agent_reply(silent, agent_reply("", {}, {StopKind::MaxTokens{}}), 0);
  EXPECT_EQ(silent.turns.size(), 1u);
  EXPECT_EQ(roles(silent), (std::vector<Role>{Role::User, Role::Notice}));
}

TEST(AgentRules, CutShortLoopsLeaveAWellFormedTranscript) {
  // Cancelled while the calls ran: every call is answered, run or not.
  AgentTranscript cancelled;
  begin_user_message(cancelled, "hi");
  take_agent_reply(cancelled, agent_reply("", {call("a"), call("b"), call("c")}), 0);
  end_cancelled(cancelled);
  EXPECT_EQ(cancelled.turns.back(), AssistantTurn::tool_results(cancelled_outcomes({"a", "b", "c"})));
  EXPECT_EQ(roles(cancelled), std::vector<Role>{Role::User});
  // After end_cancelled nothing dangles, so the repair finds nothing to do.
  EXPECT_FALSE(repair_dangling_tool_use(cancelled.turns));

  // A loop overtaken before its own repair is answered by the next message.
  AgentTranscript overtaken;
  begin_user_message(overtaken, "one");
  take_agent_reply(overtaken, agent_reply("", {call("z")}), 0);
  // Starting a new message first answers the dangling call z, then adds the user turn.
  begin_user_message(overtaken, "two");
  ASSERT_EQ(overtaken.turns.size(), 4u);
  EXPECT_EQ(overtaken.turns[2], AssistantTurn::tool_results(cancelled_outcomes({"z"})));
  EXPECT_EQ(overtaken.turns[3], AssistantTurn::user("two"));
}

TEST(AgentRules, JournalRows) {
  const auto now = std::chrono::system_clock::now();
  const std::string long_text(700, 'r');
  ToolCall check = call("c1", "check");
  check.input = JSONValue::Object{{"source", std::string(500, 's')}};
  const AssistantAction row = tool_journal_row(check, long_text, true, now);
  EXPECT_EQ(row.tool, "check");
  // A name the model chose is cut where the journal repeats it.
  EXPECT_EQ(tool_journal_row(call("c2", std::string(1 << 20, 'n')), "", true, now).tool,
            std::string(100, 'n') + "\u2026");
  // The input is serialised as JSON and cut to 400 bytes (11 for the prefix, 389 of the value),
  // with no ellipsis. The result is cut to 600 bytes.
  EXPECT_EQ(row.input, "{\"source\":\"" + std::string(389, 's'));
  EXPECT_EQ(row.result, std::string(600, 'r'));
  EXPECT_TRUE(row.failed);
  EXPECT_EQ(row.date, now);

  PatchProposal proposal;
  proposal.path = "src/main.tonvel";
  proposal.summary = "Adds a bass line.";
  const AssistantAction accepted = decision_journal_row(proposal, true, now);
  EXPECT_EQ(accepted.tool, "accepted by user");
  EXPECT_EQ(accepted.input, "src/main.tonvel");
  EXPECT_EQ(accepted.result, "Adds a bass line.");
  EXPECT_FALSE(accepted.failed);
  EXPECT_EQ(decision_journal_row(proposal, false, now).tool, "rejected by user");
  // Each journal row gets its own id.
  EXPECT_NE(accepted.id, row.id);
}

TEST(AgentRules, AcceptAppliesOnlyAnUnchangedPendingProposal) {
  std::vector<PatchProposal> proposals(2);
  proposals[0].path = "src/main.tonvel";
  // The document map below holds a different byte spelling of this text, which decide_accept
  // treats as unchanged.
  proposals[0].old_text = "caf\xC3\xA9";
  proposals[1] = proposals[0];
  // The second proposal has its own id and is already accepted.
  proposals[1].id = tonvel_project::Uuid::random();
  proposals[1].state = PatchProposal::State::Accepted;
  const std::map<std::string, std::string> decomposed{{"src/main.tonvel", "cafe\xCC\x81"}};
  const std::map<std::string, std::string> edited{{"src/main.tonvel", "cafe"}};
  const std::map<std::string, std::string> deleted{{"src/other.tonvel", "cafe"}};

  EXPECT_EQ(find_proposal(proposals, proposals[1].id), &proposals[1]);
  EXPECT_EQ(find_proposal(proposals, tonvel_project::Uuid::random()), nullptr);
  EXPECT_EQ(decide_accept(&proposals[0], &decomposed), AcceptDecision::Apply);
  // A changed document text, or a document missing from the map, makes the proposal stale.
  EXPECT_EQ(decide_accept(&proposals[0], &edited), AcceptDecision::Stale);
  EXPECT_EQ(decide_accept(&proposals[0], &deleted), AcceptDecision::Stale);
  EXPECT_EQ(decide_accept(&proposals[0], nullptr), AcceptDecision::Ignore);  // the document is gone
  // Proposals that are no longer pending, and a null proposal, are ignored.
  EXPECT_EQ(decide_accept(&proposals[1], &decomposed), AcceptDecision::Ignore);
  EXPECT_EQ(decide_accept(nullptr, &decomposed), AcceptDecision::Ignore);
}

// Ids c0, c1, … of `count` read_project calls.
std::vector<ToolCall> many_calls(std::size_t count) {
  std::vector<ToolCall> calls;
  calls.reserve(count);
  for (std::size_t i = 0; i < count; ++i) calls.push_back(call("c" + std::to_string(i)));
  return calls;
}

TEST(AgentRules, AReplyOfManyCallsKeepsTheFirstAndOneToRefuse) {
  // These counts cover exactly at the limit, one over it, and far over it.
  for (const std::size_t asked : {std::size_t{32}, std::size_t{33}, std::size_t{10000}}) {
    SCOPED_TRACE(asked);
    AgentTranscript t;
    begin_user_message(t, "read it all");
    ASSERT_EQ(take_agent_reply(t, agent_reply("", many_calls(asked), {StopKind::ToolUse{}}), 0),
              AgentReplyOutcome::RunTools);
    // The transcript keeps the calls the round answers, and no more.
    const std::size_t kept = std::min<std::size_t>(asked, 33);
    const auto& turn = std::get<AssistantTurn::Assistant>(t.turns.back().value);
    EXPECT_EQ(turn.calls.size(), kept);

    ToolRound round(many_calls(asked));
    std::size_t ran = 0;
    // Follows the round's own order: refuse when it asks for a refusal, otherwise record a result.
    while (!round.done()) {
      if (round.refusal()) {
        round.refuse();
      } else {
        round.record({"{\"files\":[]}", false});
        ++ran;
      }
    }
    EXPECT_EQ(ran, std::min<std::size_t>(asked, 32));
    const std::vector<ToolOutcome> outcomes = round.take_outcomes();
    ASSERT_EQ(outcomes.size(), kept);
    // Outcomes line up with the kept calls in order.
    for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(outcomes[i].id, turn.calls[i].id);
    if (asked == 32) {
      // Within the limit there is no notice.
      EXPECT_EQ(round.notice(), std::nullopt);
      continue;
    }
    EXPECT_TRUE(outcomes.back().is_error);
    EXPECT_EQ(outcomes.back().content,
              asked == 33 ? "refused: one reply may call at most 32 tools; this call was not run. Ask for what is "
                            "still needed in your next reply."
                          : "refused: one reply may call at most 32 tools; this call and the 9967 after it were not "
                            "run. Ask for what is still needed in your next reply.");
    EXPECT_EQ(round.notice(), "The model asked for " + std::to_string(asked) +
                                  " tool calls in one reply; only the first 32 were run.");
  }
}

TEST(AgentRules, ARoundKeepsItsResultsWithinTheirBound) {
  // Eight results of 60000 bytes fit (480000); the ninth would pass 512
  // KiB and is refused, and the calls after it do not run.
  ToolRound round(many_calls(12));
  const std::string full(60000, 'x');
  std::vector<bool> ran;
  while (!round.done()) {
    if (round.refusal()) {
      round.refuse();
      ran.push_back(false);
    } else {
      round.record({full, false});
      ran.push_back(true);
    }
  }
  // The ninth entry is true because its call runs and records; only its result is replaced by a
  // refusal.
  EXPECT_EQ(ran, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false, false, false}));
  const std::vector<ToolOutcome> outcomes = round.take_outcomes();
  std::size_t bytes = 0;
  for (const ToolOutcome& o : outcomes) bytes += o.content.size();
  EXPECT_LE(bytes, kMaxRoundResultBytes);
  EXPECT_EQ(outcomes[7].content, full);
  EXPECT_EQ(outcomes[8].content,
            "refused: this result would take the results of this round of tools past 512 KiB; ask for less at a time");
  EXPECT_EQ(outcomes[9].content, "not run: the results of this round of tools reached 512 KiB; ask for less at a time");
  for (std::size_t i = 8; i < 12; ++i) EXPECT_TRUE(outcomes[i].is_error);
  // The four counted are the refused ninth call and the three that never ran.
  EXPECT_EQ(round.notice(), "The results of this round of tools reached 512 KiB; 4 call(s) after that were refused.");

  // A result that alone passes the bound is refused; a smaller one after
  // it is refused too, without running.
  ToolRound huge(many_calls(2));
  // A single result over the bound is itself refused, and the next call is refused without
  // running.
  huge.record({std::string(kMaxRoundResultBytes + 1, 'y'), false});
  ASSERT_TRUE(huge.refusal());
  EXPECT_EQ(huge.refuse().content, "not run: the results of this round of tools reached 512 KiB; ask for less at a time");
}

TEST(AgentRules, AnAppliedProposalFollowsUndoAndRedo) {
  using State = PatchProposal::State;
  PatchProposal p;
  p.path = "src/main.tonvel";
  p.old_text = "old";
  p.new_text = "new";
  const std::map<std::string, std::string> applied{{"src/main.tonvel", "new"}};
  const std::map<std::string, std::string> undone{{"src/main.tonvel", "old"}};
  const std::map<std::string, std::string> edited{{"src/main.tonvel", "new and more"}};
  const std::map<std::string, std::string> gone{{"src/other.tonvel", "old"}};

  // follow_undo returns whether the state changed; a pending proposal is never changed.
  EXPECT_FALSE(follow_undo(p, undone));  // pending: not applied, nothing to follow
  EXPECT_EQ(p.state, State::Pending);
  p.state = State::Accepted;
  // The document still holds new_text, so an accepted proposal stays accepted.
  EXPECT_FALSE(follow_undo(p, applied));
  // The document has returned to old_text, so the proposal becomes Undone.
  EXPECT_TRUE(follow_undo(p, undone));
  EXPECT_EQ(p.state, State::Undone);
  // Text that matches neither side, or a missing path, leaves Undone in place.
  EXPECT_FALSE(follow_undo(p, edited));
  EXPECT_FALSE(follow_undo(p, gone));
  EXPECT_EQ(p.state, State::Undone);
  // Redo brings back new_text, which restores Accepted.
  EXPECT_TRUE(follow_undo(p, applied));
  EXPECT_EQ(p.state, State::Accepted);
  p.state = State::Rejected;
  // A rejected proposal never follows the document.
  EXPECT_FALSE(follow_undo(p, applied));
  EXPECT_EQ(p.state, State::Rejected);
}

TEST(AssistantRecords, EqualityComparesTextsCanonically) {
  const AssistantMessage a = AssistantMessage::make(Role::User, "caf\xC3\xA9");
  AssistantMessage b = a;
  // A different byte spelling of the same text still compares equal.
  b.text = "cafe\xCC\x81";
  EXPECT_EQ(a, b);
  // make gives each message a new id, and the id takes part in equality.
  EXPECT_NE(a, AssistantMessage::make(Role::User, "caf\xC3\xA9"));  // a fresh id
  PatchProposal p;
  p.errors = {"E1 line 1: caf\xC3\xA9"};
  PatchProposal q = p;
  q.errors = {"E1 line 1: cafe\xCC\x81"};
  EXPECT_EQ(p, q);
  // An extra error makes the lists differ.
  q.errors.push_back("E2 line 2: x");
  EXPECT_NE(p, q);
}

}  // namespace
}  // namespace tonvel_ui::core

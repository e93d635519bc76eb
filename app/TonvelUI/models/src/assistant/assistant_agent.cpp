/*
 * Runs the assistant's conversation. send starts a loop that asks the provider, takes the reply,
 * runs any tool calls and asks again, until a reply ends the turn, the round limit is reached, an
 * error arrives or the loop is cancelled. cancel sets the loop's cancellation flag, which the loop
 * checks between steps. reset also moves generation_ on, so resume drops every answer still
 * awaited. The transcript, the action journal and the patch proposals are the shared state, each
 * change followed by its signal. Proposals are accepted or rejected here, and follow_sources keeps
 * their states in step with later edits of the workspace.
 */
#include "tonvel_ui/models/assistant/assistant_agent.hpp"

#include <algorithm>

#include "agent_loop.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/assistant/assistant_tools.hpp"
#include "tonvel_ui/models/window_services.hpp"

namespace tonvel_ui::models {

// The registry and the clock fall back to the library's registry and the system clock when
// Services leaves them empty. Source changes are followed only when a workspace is given.
AssistantAgent::AssistantAgent(AssistantWorkspace* workspace, std::string_view knowledge, Services services,
                               QObject* parent)
    : QObject(parent),
      workspace_(workspace),
      system_prompt_(core::AssistantTools::agent_system_prompt(knowledge)),
      compiler_(services.window.new_compiler()),
      temporary_folder_(services.window.temporary_folder()),
      registry_(services.registry ? std::move(services.registry) : &tonvel_bridge::TonvelLibrary::registry),
      now_(services.now ? std::move(services.now) : [] { return std::chrono::system_clock::now(); }) {
  if (workspace != nullptr) {
    connect(workspace, &AssistantWorkspace::sourcesChanged, this, &AssistantAgent::follow_sources);
  }
}

AssistantAgent::~AssistantAgent() {
  // A request in flight is aborted; its answer finds the agent gone.
  if (task_) task_->cancellation->cancel();
}

// For example, a loop started when generation_ became 3 stops being current once reset raises
// generation_ to 4, and its late answers are dropped.
bool AssistantAgent::current(const LoopRef& loop) const { return loop->generation == generation_; }

void AssistantAgent::set_working(bool working) {
  if (working_ == working) return;
  working_ = working;
  emit isWorkingChanged();
}

void AssistantAgent::add_notice(std::string_view text) {
  transcript_.messages.push_back(core::AssistantMessage::make(core::AssistantMessage::Role::Notice, std::string(text)));
  emit messagesChanged();
}

// Returns false, changing nothing, when message_to_send finds nothing to send, when a loop is
// already working, or when there is no provider. The user's message enters the transcript before
// the first request. task_ keeps the loop so that cancel can reach it.
bool AssistantAgent::send(std::string_view text, std::shared_ptr<AssistantProvider> provider) {
  std::optional<std::string> trimmed = core::message_to_send(text);
  if (!trimmed || working_ || !provider) return false;
  core::begin_user_message(transcript_, std::move(*trimmed));
  emit messagesChanged();
  set_working(true);
  auto loop = std::make_shared<Loop>();
  loop->generation = ++generation_;
  loop->provider = std::move(provider);
  task_ = loop;
  request(loop);
  return true;
}

void AssistantAgent::request(const LoopRef& loop) {
  // Checked before each request, so a cancel that lands while tools run stops the loop instead of
  // sending again.
  if (loop->cancellation->is_cancelled()) return exit_cancelled();
  loop->provider->send(system_prompt_, transcript_.turns, core::AssistantTools::specs(), loop->cancellation,
                       resume<AssistantProvider::Answer>(loop, [this, loop](AssistantProvider::Answer answer) {
                         take_answer(loop, std::move(answer));
                       }));
}

void AssistantAgent::take_answer(const LoopRef& loop, AssistantProvider::Answer answer) {
  // A request aborted by cancel() ends here too, with the transport's own
  // text after the "Stopped." of cancel().
  if (!answer) return exit_with_error(core::failure_description(answer.error()));
  // A reply that arrives after a cancel is dropped whole: its tokens are not counted and nothing
  // of it reaches the transcript.
  if (loop->cancellation->is_cancelled()) return exit_cancelled();
  core::AssistantReply& reply = *answer;
  if (reply.input_tokens != 0) {
    input_tokens_ += reply.input_tokens;
    emit inputTokensChanged();
  }
  if (reply.output_tokens != 0) {
    output_tokens_ += reply.output_tokens;
    emit outputTokensChanged();
  }
  // The message count is compared before and after, so messagesChanged fires only when
  // take_agent_reply added something.
  const std::size_t shown = transcript_.messages.size();
  const core::AgentReplyOutcome outcome = core::take_agent_reply(transcript_, reply, loop->rounds);
  if (transcript_.messages.size() != shown) emit messagesChanged();
  switch (outcome) {
    case core::AgentReplyOutcome::Ended:
      set_working(false);
      return;
    case core::AgentReplyOutcome::TooManyRounds:
      return exit_with_error(core::AssistantError::too_many_rounds(core::AssistantLimits::kMaxRounds).error_description());
    case core::AgentReplyOutcome::RunTools:
      // The calls move into a ToolRound kept on the loop, where both run_calls and the done
      // callbacks of asynchronous tools find it.
      loop->round.emplace(std::move(reply.calls));
      return run_calls(loop);
  }
}

// Walks the round's calls one at a time. A call answered at once is journaled and the walk goes
// on. An asynchronous call makes this return; its done callback records the result and re-enters
// run_calls, which then goes on with the next call. Once every call is done, the outcomes enter
// the transcript as one tool-results turn, rounds grows by one and the provider is asked again.
void AssistantAgent::run_calls(const LoopRef& loop) {
  core::ToolRound& round = *loop->round;
  while (!round.done()) {
    if (loop->cancellation->is_cancelled()) return exit_cancelled();
    const core::ToolCall call = round.next();
    // A call the round marks as refused is journaled with the round's refusal and never executed.
    if (round.refusal()) {
      journal(call, round.refuse());
      continue;
    }
    std::optional<core::ToolResult> result = execute(loop, call, [this, loop, call](core::ToolResult later) {
      journal(call, loop->round->record(std::move(later)));
      run_calls(loop);
    });
    if (!result) return;
    journal(call, round.record(std::move(*result)));
  }
  if (std::optional<std::string> notice = round.notice()) add_notice(*notice);
  transcript_.turns.push_back(core::AssistantTurn::tool_results(round.take_outcomes()));
  loop->round.reset();
  ++loop->rounds;
  request(loop);
}

void AssistantAgent::journal(const core::ToolCall& call, const core::ToolOutcome& outcome) {
  actions_.push_back(core::tool_journal_row(call, outcome.content, outcome.is_error, now_()));
  emit actionsChanged();
}

void AssistantAgent::exit_cancelled() {
  core::end_cancelled(transcript_);
  set_working(false);
}

void AssistantAgent::exit_with_error(std::string text) {
  core::end_with_error(transcript_, std::move(text));
  emit messagesChanged();
  set_working(false);
}

// task_ is moved out and cleared before the handlers run. The "Stopped." notice is added only if
// the agent was working, so cancelling an idle agent shows nothing.
void AssistantAgent::cancel() {
  if (task_) {
    const LoopRef loop = std::move(task_);
    task_.reset();
    loop->cancellation->cancel();
  }
  if (working_) {
    set_working(false);
    add_notice(core::kStoppedNotice);
  }
}

void AssistantAgent::reset() {
  cancel();
  // Whatever the cancelled loop still awaits comes back to nothing.
  ++generation_;
  transcript_ = {};
  actions_.clear();
  proposals_.clear();
  emit messagesChanged();
  emit actionsChanged();
  emit proposalsChanged();
  if (input_tokens_ != 0) {
    input_tokens_ = 0;
    emit inputTokensChanged();
  }
  if (output_tokens_ != 0) {
    output_tokens_ = 0;
    emit outputTokensChanged();
  }
}

// decide_accept compares the proposal with the workspace's current sources, or with none when no
// workspace is set. Stale rejects the proposal with a notice. Apply marks it accepted, journals it
// and hands its new text to the workspace, using a copy so the journal row and the apply call
// carry the same values.
void AssistantAgent::accept(const tonvel_project::Uuid& id) {
  core::PatchProposal* proposal = core::find_proposal(proposals_, id);
  std::optional<core::SourceMap> sources;
  if (workspace_) sources = workspace_->assistant_sources();
  switch (core::decide_accept(proposal, sources ? &*sources : nullptr)) {
    case core::AcceptDecision::Ignore:
      return;
    case core::AcceptDecision::Stale:
      proposal->state = core::PatchProposal::State::Rejected;
      emit proposalsChanged();
      add_notice(core::kStaleProposalNotice);
      return;
    case core::AcceptDecision::Apply: {
      proposal->state = core::PatchProposal::State::Accepted;
      const core::PatchProposal applied = *proposal;
      actions_.push_back(core::decision_journal_row(applied, true, now_()));
      workspace_->assistant_apply(applied.path, applied.new_text, applied.summary);
      emit proposalsChanged();
      emit actionsChanged();
      return;
    }
  }
}

// Skips reading the sources until at least one proposal is accepted or undone. After that,
// follow_undo may move each proposal's state to match the new sources, with a single signal
// however many moved.
void AssistantAgent::follow_sources() {
  using State = core::PatchProposal::State;
  const bool applied = std::ranges::any_of(
      proposals_, [](const core::PatchProposal& p) { return p.state == State::Accepted || p.state == State::Undone; });
  if (!applied || !workspace_) return;
  const core::SourceMap sources = workspace_->assistant_sources();
  bool moved = false;
  for (core::PatchProposal& proposal : proposals_) moved |= core::follow_undo(proposal, sources);
  if (moved) emit proposalsChanged();
}

// Only pending proposals can be rejected; unknown ids and proposals already decided are ignored.
void AssistantAgent::reject(const tonvel_project::Uuid& id) {
  core::PatchProposal* proposal = core::find_proposal(proposals_, id);
  if (proposal == nullptr || proposal->state != core::PatchProposal::State::Pending) return;
  proposal->state = core::PatchProposal::State::Rejected;
  actions_.push_back(core::decision_journal_row(*proposal, false, now_()));
  emit proposalsChanged();
  emit actionsChanged();
}

}  // namespace tonvel_ui::models

#include "tonvel_ui/models/assistant/assistant_agent.hpp"

#include "agent_loop.hpp"
#include "tonvel_bridge/library.hpp"
#include "tonvel_ui/core/assistant/assistant_tools.hpp"
#include "tonvel_ui/models/window_services.hpp"

namespace tonvel_ui::models {

AssistantAgent::AssistantAgent(AssistantWorkspace* workspace, std::string_view knowledge, Services services,
                               QObject* parent)
    : QObject(parent),
      workspace_(workspace),
      system_prompt_(core::AssistantTools::agent_system_prompt(knowledge)),
      compiler_(services.window.new_compiler()),
      temporary_folder_(services.window.temporary_folder()),
      registry_(services.registry ? std::move(services.registry) : &tonvel_bridge::TonvelLibrary::registry),
      now_(services.now ? std::move(services.now) : [] { return std::chrono::system_clock::now(); }) {}

AssistantAgent::~AssistantAgent() {
  // A request in flight is aborted; its answer finds the agent gone.
  if (task_) task_->cancellation->cancel();
}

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
  if (loop->cancellation->is_cancelled()) return exit_cancelled();
  const core::AssistantReply& reply = *answer;
  if (reply.input_tokens != 0) {
    input_tokens_ += reply.input_tokens;
    emit inputTokensChanged();
  }
  if (reply.output_tokens != 0) {
    output_tokens_ += reply.output_tokens;
    emit outputTokensChanged();
  }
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
      loop->calls = reply.calls;
      loop->next = 0;
      loop->outcomes.clear();
      return run_calls(loop);
  }
}

void AssistantAgent::run_calls(const LoopRef& loop) {
  while (loop->next < loop->calls.size()) {
    if (loop->cancellation->is_cancelled()) return exit_cancelled();
    const core::ToolCall call = loop->calls[loop->next];
    std::optional<core::ToolResult> result = execute(loop, call, [this, loop](core::ToolResult later) {
      take_tool_result(loop, std::move(later));
      run_calls(loop);
    });
    if (!result) return;
    take_tool_result(loop, std::move(*result));
  }
  transcript_.turns.push_back(core::AssistantTurn::tool_results(std::move(loop->outcomes)));
  loop->outcomes.clear();
  ++loop->rounds;
  request(loop);
}

void AssistantAgent::take_tool_result(const LoopRef& loop, core::ToolResult result) {
  const core::ToolCall& call = loop->calls[loop->next];
  actions_.push_back(core::tool_journal_row(call, result.content, result.failed, now_()));
  loop->outcomes.push_back({call.id, std::move(result.content), result.failed});
  ++loop->next;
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

void AssistantAgent::reject(const tonvel_project::Uuid& id) {
  core::PatchProposal* proposal = core::find_proposal(proposals_, id);
  if (proposal == nullptr || proposal->state != core::PatchProposal::State::Pending) return;
  proposal->state = core::PatchProposal::State::Rejected;
  actions_.push_back(core::decision_journal_row(*proposal, false, now_()));
  emit proposalsChanged();
  emit actionsChanged();
}

}  // namespace tonvel_ui::models

#pragma once
// One conversation of a document window with a language model: the user's
// messages, the model's answers and the agent's notices (`messages`), the
// journal of tool runs and decisions (`actions`), the model's proposals for
// whole-file changes (`proposals`), whether a message is being answered, and
// the token counts. For each message the agent runs its loop: a request
// with the system prompt, the whole provider transcript and the six tools;
// the calls of the reply run one after another against the document and
// the agent's own compiler session; their outcomes go back in the next
// request; at most 8 rounds of tools and 9 requests. Every choice of the
// loop is a core rule (agent_rules.hpp, tool_results.hpp); this class awaits
// the provider and the session and checks for cancellation where the loop
// must: before each request, after each reply and before each call.
//
// The compiler session is the agent's own, with no project root and no
// studio overrides: the model's code is compiled and measured as written.
// Main thread only; every answer it awaits comes back on the main thread.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/registry.hpp"
#include "tonvel_project/uuid.hpp"
#include "tonvel_ui/core/assistant/agent_rules.hpp"
#include "tonvel_ui/core/assistant/tool_results.hpp"
#include "tonvel_ui/models/assistant/assistant_provider.hpp"
#include "tonvel_ui/models/assistant/assistant_workspace.hpp"
#include "tonvel_ui/models/compiler_port.hpp"

namespace tonvel_ui::models {

class WindowServices;

class AssistantAgent final : public QObject {
  Q_OBJECT

 public:
  struct Services {
    // The agent's own compiler session (asked for once), and where
    // render_preview makes its scratch folders.
    WindowServices& window;
    // The instrument engines and effects; none: the library's registry.
    std::function<const tonvel_bridge::TonvelRegistry&()> registry = nullptr;
    // The date of journal rows; none: the system clock.
    std::function<std::chrono::system_clock::time_point()> now = nullptr;
  };

  // `workspace` is held weakly; `knowledge` is the description of the
  // language that every request carries after the fixed system prompt.
  AssistantAgent(AssistantWorkspace* workspace, std::string_view knowledge, Services services,
                 QObject* parent = nullptr);
  ~AssistantAgent() override;

  const std::vector<core::AssistantMessage>& messages() const { return transcript_.messages; }
  const std::vector<core::AssistantAction>& actions() const { return actions_; }
  const std::vector<core::PatchProposal>& proposals() const { return proposals_; }
  bool is_working() const { return working_; }
  std::int64_t input_tokens() const { return input_tokens_; }
  std::int64_t output_tokens() const { return output_tokens_; }
  // The provider transcript, sent whole with every request (not announced).
  const std::vector<core::AssistantTurn>& turns() const { return transcript_.turns; }
  const std::string& system_prompt() const { return system_prompt_; }

  // Answers a message the user typed with `provider`: false, and nothing
  // happens, when the text is blank once trimmed or a message is being
  // answered. Returns at once; the loop runs on the event loop.
  bool send(std::string_view text, std::shared_ptr<AssistantProvider> provider);
  // Stops the loop: the request in flight is aborted (a compile or render
  // under way runs to its end); while working, "Stopped." is added.
  void cancel();
  // cancel(), then forgets the whole conversation.
  void reset();

  // The user's decisions on a pending proposal (others are ignored). An
  // accept applies the new text as one undoable edit, unless the file
  // changed since the proposal was made (it is then rejected with a
  // notice); with the document gone it stays pending.
  void accept(const tonvel_project::Uuid& id);
  void reject(const tonvel_project::Uuid& id);
  // An accepted proposal follows the user's undo and redo of its change:
  // undone while its file holds the old text again, accepted again when a
  // redo brings the new one back (core::follow_undo).

 signals:
  void messagesChanged();
  void actionsChanged();
  void proposalsChanged();
  void isWorkingChanged();
  void inputTokensChanged();
  void outputTokensChanged();

 private:
  struct Loop;
  using LoopRef = std::shared_ptr<Loop>;
  using ToolDone = std::function<void(core::ToolResult)>;

  // The loop's steps.
  void request(const LoopRef& loop);
  void take_answer(const LoopRef& loop, AssistantProvider::Answer answer);
  void run_calls(const LoopRef& loop);
  // The journal row of a call the round answered.
  void journal(const core::ToolCall& call, const core::ToolOutcome& outcome);
  void exit_cancelled();
  void exit_with_error(std::string text);
  // Whether the loop is still the agent's latest: an overtaken loop (a
  // newer message, a reset) writes nothing.
  bool current(const LoopRef& loop) const;
  void set_working(bool working);
  // The workspace's sources changed: the applied proposals follow.
  void follow_sources();
  void add_notice(std::string_view text);

  // One tool call: a result at once, or none and `done` later (only while
  // the loop is current).
  std::optional<core::ToolResult> execute(const LoopRef& loop, const core::ToolCall& call, ToolDone done);
  std::optional<core::ToolResult> list_instruments(const LoopRef& loop, const core::ToolCall& call, ToolDone done);
  std::optional<core::ToolResult> check(const LoopRef& loop, const core::ToolCall& call, ToolDone done);
  std::optional<core::ToolResult> propose_patch(const LoopRef& loop, const core::ToolCall& call, ToolDone done);
  std::optional<core::ToolResult> render_preview(const LoopRef& loop, ToolDone done);
  std::optional<core::ToolResult> inspect_spectrum(const core::ToolCall& call);
  // The overlays of the other sources, set before every compile of the
  // agent's session; those of sources that went away are removed.
  void set_overlays(const core::SourceMap& sources, const std::string& main_path);
  // Runs `step` with the answer when the loop is still current.
  template <typename Answer>
  std::function<void(Answer)> resume(const LoopRef& loop, std::function<void(Answer)> step);

  QPointer<AssistantWorkspace> workspace_;
  std::string system_prompt_;
  std::unique_ptr<CompilerPort> compiler_;
  std::filesystem::path temporary_folder_;
  std::function<const tonvel_bridge::TonvelRegistry&()> registry_;
  std::function<std::chrono::system_clock::time_point()> now_;

  core::AgentTranscript transcript_;
  std::vector<core::AssistantAction> actions_;
  std::vector<core::PatchProposal> proposals_;
  bool working_ = false;
  std::int64_t input_tokens_ = 0;
  std::int64_t output_tokens_ = 0;
  // The loop of the last accepted message, until cancelled.
  LoopRef task_;
  // Raised by every new loop and every reset.
  std::uint64_t generation_ = 0;
  // The paths the session holds unsaved texts for.
  std::set<std::string> overlaid_;
};

}  // namespace tonvel_ui::models

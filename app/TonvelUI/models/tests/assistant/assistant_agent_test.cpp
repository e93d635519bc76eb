// The assistant agent's loop with scripted provider answers, a workspace
// over a map of sources and a compiler session whose answers the test
// releases: the round limit, blank and busy messages, refusals, the output
// limit, cancelling at each point, a message or a reset overtaking a loop,
// each tool's answer, and the decisions on proposals.

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "agent_test_support.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/assistant/assistant_tools.hpp"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_ui/core/assistant/tool_round.hpp"
#include "tonvel_ui/models/assistant/anthropic_provider.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/testing/fake_transport.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
namespace core = tonvel_ui::core;
using core::AssistantTurn;
using core::JSONValue;
using core::ToolCall;
using Role = core::AssistantMessage::Role;
using State = core::PatchProposal::State;
using tonvel_project::testing::TempDir;

namespace {

// The main file's text and the default source for check calls; a proposal equal to it is refused
// as unchanged.
const std::string kMain = "composition \"A\" {}\n";

// One keys engine and one reverb effect, enough for `list_instruments` to show a query keeping the
// effect and dropping the engine.
tonvel_bridge::TonvelRegistry small_registry() {
  tonvel_bridge::TonvelRegistry registry;
  tonvel_bridge::EngineDescription piano;
  piano.model = "piano";
  piano.title = "Piano";
  piano.family = "keys";
  registry.engines.push_back(piano);
  tonvel_bridge::EffectDescription reverb;
  reverb.kind = "reverb";
  reverb.title = "Hall Reverb";
  registry.effects.push_back(reverb);
  return registry;
}

// Builds an agent over the fake workspace, fake window services rooted in a temp folder, and a
// scripted provider that is shared across sends.
struct AgentRig {
  explicit AgentRig(std::string_view knowledge = "K") {
    workspace->sources = {{"main.tonvel", kMain}, {"lib/x.tonvel", "let x = 1\n"}};
    window.folder = temp.path();
    AssistantAgent::Services services{.window = window};
    services.registry = [] -> const tonvel_bridge::TonvelRegistry& {
      static const tonvel_bridge::TonvelRegistry registry = small_registry();
      return registry;
    };
    agent = std::make_unique<AssistantAgent>(workspace.get(), knowledge, std::move(services));
    // Taken after the agent is built, since the agent's session is the first compiler the window
    // services hold by then.
    compiler = window.compilers.front();
  }

  // Returns false when the agent drops the message (blank, or while busy).
  bool send(std::string_view text) { return agent->send(text, provider); }

  // The text of every message in order, or of one role only.
  std::vector<std::string> texts(std::optional<Role> role = std::nullopt) const {
    std::vector<std::string> out;
    for (const auto& m : agent->messages()) {
      if (!role || m.role == *role) out.push_back(m.text);
    }
    return out;
  }

  // The outcomes of the last turn, which must be tool results.
  std::vector<core::ToolOutcome> last_outcomes() const {
    const auto* results = std::get_if<AssistantTurn::ToolResults>(&agent->turns().back().value);
    return results ? results->outcomes : std::vector<core::ToolOutcome>{};
  }

  // A `QPointer`, so tests that delete the workspace to close the document leave it null, and the
  // destructor's delete of null does nothing.
  QPointer<FakeWorkspace> workspace = new FakeWorkspace;
  TempDir temp;
  FakeWindowServices window;
  // The agent's session.
  FakeCompiler* compiler = nullptr;
  std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
  std::unique_ptr<AssistantAgent> agent;

  ~AgentRig() { delete workspace.data(); }
};

core::AssistantReply with_tokens(core::AssistantReply reply, std::int64_t in, std::int64_t out) {
  reply.input_tokens = in;
  reply.output_tokens = out;
  return reply;
}

tonvel_bridge::TonvelDiagnostic core_error(std::string code, std::int64_t line, std::string message) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = std::move(code);
  d.line = line;
  d.message = std::move(message);
  return d;
}

// A check call whose source defaults to the main file's text.
ToolCall check_call(std::string id, std::string source = kMain) {
  return tool_call(std::move(id), "check", {{"source", std::move(source)}});
}

// An empty list fails, so a missing results turn cannot pass as cancelled.
bool all_cancelled(const std::vector<core::ToolOutcome>& outcomes) {
  return !outcomes.empty() && std::ranges::all_of(outcomes, [](const core::ToolOutcome& o) {
    return o.content == core::kCancelledBeforeItRan && o.is_error;
  });
}

}  // namespace

class AssistantAgentTest : public QObject {
  Q_OBJECT

 private slots:
  void blankAndBusyMessagesAreDropped() {
    AgentRig rig;
    QSignalSpy working(rig.agent.get(), &AssistantAgent::isWorkingChanged);
    // A message of only blank characters adds no message and sends no request.
    QVERIFY(!rig.send(" \n\t\u3000"));
    QVERIFY(rig.agent->messages().empty());
    QVERIFY(rig.provider->requests.empty());

    // Holding keeps the first request unanswered, so the agent stays working and refuses the
    // second send. The first is stored trimmed.
    rig.provider->hold = true;
    QVERIFY(rig.send("  first  "));
    QVERIFY(rig.agent->is_working());
    QCOMPARE(working.count(), 1);
    QVERIFY(!rig.send("second"));
    QCOMPARE(rig.texts(), (std::vector<std::string>{"first"}));
    QCOMPARE(rig.provider->requests.size(), std::size_t{1});
  }

  void aReplyWithoutCallsEndsTheLoopAndTokensAddUp() {
    AgentRig rig("the description");
    // Tokens add up across replies: input 10 + 7 = 17 and output 5 + 3 = 8.
    rig.provider->script = {with_tokens(text_reply("Hello."), 10, 5), with_tokens(text_reply("Again."), 7, 3)};
    QVERIFY(rig.send("hi"));
    settle();
    QVERIFY(!rig.agent->is_working());
    QCOMPARE(rig.texts(), (std::vector<std::string>{"hi", "Hello."}));
    const ScriptedProvider::Request& first = rig.provider->requests.at(0);
    QCOMPARE(first.system, core::AssistantTools::agent_system_prompt("the description"));
    QCOMPARE(first.tools, core::AssistantTools::specs());
    QCOMPARE(first.turns, (std::vector<AssistantTurn>{AssistantTurn::user("hi")}));

    QVERIFY(rig.send("more"));
    settle();
    QCOMPARE(rig.agent->input_tokens(), std::int64_t{17});
    QCOMPARE(rig.agent->output_tokens(), std::int64_t{8});
    // The second request carries the whole conversation.
    QCOMPARE(rig.provider->requests.at(1).turns.size(), std::size_t{3});

    // Reset also zeroes both token counts.
    rig.agent->reset();
    QVERIFY(rig.agent->messages().empty() && rig.agent->turns().empty());
    QCOMPARE(rig.agent->input_tokens(), std::int64_t{0});
    QCOMPARE(rig.agent->output_tokens(), std::int64_t{0});
  }

  void theRoundLimitStopsAfterNineRequests() {
    AgentRig rig;
    // Ten replies, each with one call; every second one is marked as a final answer but still
    // counts as a round.
    for (int i = 1; i <= 10; ++i) {
      // A final answer with calls still runs them: only the calls count.
      core::AssistantReply reply = calls_reply({tool_call("c" + std::to_string(i), "read_project")});
      if (i % 2 == 0) reply.stop = {core::StopKind::End{}};
      rig.provider->script.push_back(reply);
    }
    QVERIFY(rig.send("go"));
    settle();
    QVERIFY(!rig.agent->is_working());
    // Nine requests: the answers to the first eight ran their calls and give eight action rows;
    // the ninth hit the limit.
    QCOMPARE(rig.provider->requests.size(), std::size_t{9});
    QCOMPARE(rig.agent->actions().size(), std::size_t{8});
    QCOMPARE(rig.texts(Role::Notice),
             (std::vector<std::string>{"The assistant used 8 rounds of tools without finishing and was stopped."}));
    // The ninth reply's call never ran, and is answered so.
    const auto outcomes = rig.last_outcomes();
    QVERIFY(all_cancelled(outcomes));
    QCOMPARE(outcomes.front().id, std::string("c9"));
  }

  void aRefusalTakesBackItsTurnAndLeavesNoCallOpen() {
    AgentRig rig;
    // A refusal straight after the user's message takes the user turn back as well, leaving no
    // turns, while the messages keep the text and the notice.
    rig.provider->script = {text_reply("", {core::StopKind::Refusal{"Not this."}})};
    QVERIFY(rig.send("write malware"));
    settle();
    QCOMPARE(rig.texts(), (std::vector<std::string>{"write malware", "The model declined this request. Not this."}));
    QVERIFY(rig.agent->turns().empty());

    // After a round of tools the refusal takes back the outcomes; the call
    // they answered is answered again, so the next message is well formed.
    rig.provider->script = {calls_reply({tool_call("r1", "read_project")}),
                            text_reply("", {core::StopKind::Refusal{std::nullopt}}), text_reply("ok")};
    QVERIFY(rig.send("look"));
    settle();
    QCOMPARE(rig.texts(Role::Notice).back(), std::string("The model declined this request."));
    QVERIFY(all_cancelled(rig.last_outcomes()));
    QVERIFY(rig.send("again"));
    settle();
    const auto& sent = rig.provider->requests.back().turns;
    // The results turn just before the new message keeps the transcript well formed for the
    // provider.
    QVERIFY(std::holds_alternative<AssistantTurn::ToolResults>(sent.at(sent.size() - 2).value));
    QCOMPARE(sent.back(), AssistantTurn::user("again"));
  }

  void theOutputLimitEndsTheLoop() {
    struct Case {
      std::string text;
      std::vector<std::string> messages;
      std::size_t turns;
    };
    // A cut answer with text keeps an assistant turn holding that text and no calls, giving 2
    // turns. A cut answer without text keeps only the user turn, giving 1.
    for (const Case& c : {Case{"Half an ans", {"go", "Half an ans"}, 2}, Case{"", {"go"}, 1}}) {
      AgentRig rig;
      core::AssistantReply cut = calls_reply({tool_call("x", "read_project")}, c.text);
      cut.stop = {core::StopKind::MaxTokens{}};
      rig.provider->script = {cut};
      QVERIFY(rig.send("go"));
      settle();
      std::vector<std::string> expected = c.messages;
      expected.push_back("The answer was cut off at the output limit. Ask it to continue.");
      QCOMPARE(rig.texts(), expected);
      // The calls of a cut answer never run, and no empty turn is kept.
      QVERIFY(rig.agent->actions().empty());
      QCOMPARE(rig.agent->turns().size(), c.turns);
      if (!c.text.empty()) QCOMPARE(rig.agent->turns().back(), AssistantTurn::assistant(c.text, {}));
    }
  }

  void cancellingWhileIdleOrDuringARequest() {
    AgentRig rig;
    // Cancel while idle posts no "Stopped." notice.
    rig.agent->cancel();
    QVERIFY(rig.agent->messages().empty());

    // The request in flight is aborted; its transport's own failure follows
    // the agent's "Stopped.".
    rig.provider->hold = true;
    QVERIFY(rig.send("hi"));
    rig.agent->cancel();
    QVERIFY(!rig.agent->is_working());
    QCOMPARE(rig.texts(Role::Notice), (std::vector<std::string>{"Stopped."}));
    settle();
    QCOMPARE(rig.texts(Role::Notice), (std::vector<std::string>{"Stopped.", kAbortedText}));
    QVERIFY(!rig.agent->is_working());
  }

  void cancellingDuringTheSecondOfThreeCalls() {
    AgentRig rig;
    // Three check calls; each waits for its compile answer before the next starts.
    rig.provider->script = {calls_reply({check_call("a"), check_call("b"), check_call("c")})};
    QVERIFY(rig.send("check"));
    settle();
    QVERIFY(rig.compiler->answer_compile(compiled()));
    // Answering the first compile starts the second, so two compiles were issued and the cancel
    // lands during the second.
    QCOMPARE(rig.compiler->count("compile"), std::size_t{2});
    rig.agent->cancel();
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    // The second call's row is kept; the third never runs; no request
    // follows; every call is answered as never run.
    QCOMPARE(rig.agent->actions().size(), std::size_t{2});
    QCOMPARE(rig.compiler->count("compile"), std::size_t{2});
    QCOMPARE(rig.provider->requests.size(), std::size_t{1});
    const auto outcomes = rig.last_outcomes();
    QVERIFY(all_cancelled(outcomes));
    QCOMPARE(outcomes.size(), std::size_t{3});
    QCOMPARE(rig.texts(Role::Notice), (std::vector<std::string>{"Stopped."}));
  }

  void cancellingDuringTheLastCallKeepsTheRound() {
    AgentRig rig;
    // Cancel comes during the last call; once it finishes the round is complete, so both outcomes
    // keep their real results.
    rig.provider->script = {calls_reply({tool_call("a", "read_project"), check_call("b")})};
    QVERIFY(rig.send("check"));
    settle();
    rig.agent->cancel();
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    const auto outcomes = rig.last_outcomes();
    QCOMPARE(outcomes.size(), std::size_t{2});
    QVERIFY(!outcomes[0].is_error && !outcomes[1].is_error);
    // Still no follow-up request after the cancel.
    QCOMPARE(rig.provider->requests.size(), std::size_t{1});
  }

  void aMessageAfterCancelOvertakesTheOldLoop() {
    AgentRig rig;
    rig.provider->script = {calls_reply({check_call("old")}), text_reply("Fine.")};
    QVERIFY(rig.send("first"));
    settle();
    rig.agent->cancel();
    // Sent before the old loop's compile returns: its call is answered
    // first, so the transcript stays well formed.
    QVERIFY(rig.send("second"));
    settle();
    // Turn 1 is the assistant turn with the old call, taken from the agent itself so the test does
    // not rebuild it.
    const std::vector<AssistantTurn> expected{
        AssistantTurn::user("first"), rig.agent->turns().at(1),
        AssistantTurn::tool_results({{"old", std::string(core::kCancelledBeforeItRan), true}}),
        AssistantTurn::user("second")};
    QCOMPARE(rig.provider->requests.back().turns, expected);
    // The old loop's late answer writes nothing.
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    QVERIFY(rig.agent->actions().empty());
    QCOMPARE(rig.texts(), (std::vector<std::string>{"first", "Stopped.", "second", "Fine."}));
    // Five turns: first, the old call, its cancelled result, second, and "Fine.".
    QCOMPARE(rig.agent->turns().size(), std::size_t{5});
    QVERIFY(!rig.agent->is_working());
  }

  void aResetDuringAToolForgetsItsAnswer() {
    AgentRig rig;
    // The proposal's compile is pending when reset comes; its answer must then add no proposal and
    // no row.
    rig.provider->script = {calls_reply({tool_call("p", "propose_patch",
                                                   {{"path", "main.tonvel"},
                                                    {"new_text", "composition \"B\" {}\n"},
                                                    {"summary", "Rename."}})})};
    QVERIFY(rig.send("change it"));
    settle();
    rig.agent->reset();
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    QVERIFY(rig.agent->messages().empty());
    QVERIFY(rig.agent->turns().empty());
    QVERIFY(rig.agent->proposals().empty());
    QVERIFY(rig.agent->actions().empty());
    QVERIFY(!rig.agent->is_working());
  }

  void malformedCallsTouchNothingAndAClosedDocumentAnswersSo() {
    AgentRig rig;
    // Call 1 has a wrong-case tool name, 2 an extra property, 3 lacks `source`, and 4 has an array
    // input; none reaches the compiler.
    rig.provider->script = {
        calls_reply({tool_call("1", "Read_Project"), tool_call("2", "read_project", {{"x", 1}}),
                     tool_call("3", "check"), ToolCall{"4", "check", JSONValue(JSONValue::Array{})}}),
        text_reply("done"),
        calls_reply({tool_call("5", "read_project", {{"x", 1}}), tool_call("6", "read_project")}),
        text_reply("done")};
    QVERIFY(rig.send("go"));
    settle();
    std::vector<std::string> results;
    for (const auto& row : rig.agent->actions()) results.push_back(row.result);
    QCOMPARE(results, (std::vector<std::string>{"invalid input: unknown tool 'Read_Project'",
                                                "invalid input: unexpected property 'x'",
                                                "invalid input: missing required property 'source'",
                                                "invalid input: the input must be a JSON object"}));
    QVERIFY(std::ranges::all_of(rig.agent->actions(), &core::AssistantAction::failed));
    QVERIFY(rig.compiler->calls.empty());

    // Deleting the workspace closes the document. Call 5 still fails validation first, and only
    // the valid call 6 reports the closed document.
    delete rig.workspace.data();
    QVERIFY(rig.send("again"));
    settle();
    QCOMPARE(rig.agent->actions().at(4).result, std::string("invalid input: unexpected property 'x'"));
    QCOMPARE(rig.agent->actions().at(5).result, std::string("the document is closed"));
    QVERIFY(rig.agent->actions().at(5).failed);
  }

  void theToolsReadTheDocumentAndTheSession() {
    AgentRig rig;
    // Canned spectrum text the fake workspace returns for every ask.
    rig.workspace->spectrum = std::string("{\"peak_dbfs\":-3}");
    rig.provider->script = {
        calls_reply({tool_call("r", "read_project"), tool_call("l", "list_instruments", {{"query", "REV"}}),
                     check_call("c", "composition \"C\" {}\n"), tool_call("s1", "inspect_spectrum", {{"at_seconds", -1}}),
                     tool_call("s2", "inspect_spectrum", {{"at_seconds", 0}, {"track", nullptr}}),
                     tool_call("s3", "inspect_spectrum", {{"at_seconds", 2.5}, {"track", "lead"}})}),
        text_reply("done")};
    QVERIFY(rig.send("look"));
    settle();
    const auto& read = rig.agent->actions().at(0);
    QCOMPARE(read.tool, std::string("read_project"));
    // Files are listed with `lib/x.tonvel` before the main file, each flagged with whether it is
    // the main one.
    QVERIFY(read.result.starts_with("{\"files\":[{\"main\":false,\"path\":\"lib\\/x.tonvel\""));
    // The instruments come from the completions after "instrument x: ".
    QCOMPARE(rig.compiler->calls.front(), "completions 36 " + std::string(core::kInstrumentProbe));
    tonvel_bridge::CompletionItem grand;
    grand.label = "GrandPiano";
    grand.kind = "instrument";
    tonvel_bridge::CompletionItem keyword;
    keyword.label = "play";
    keyword.kind = "keyword";
    // Check's overlay and compile appear only after completions are answered, so the tools run one
    // after another.
    QVERIFY(rig.compiler->answer_completions({grand, keyword}));
    settle();
    // "REV" matches "Hall Reverb" regardless of case, while neither Piano nor the GrandPiano
    // completion matches, so engines and standard instruments are empty.
    QCOMPARE(rig.agent->actions().at(1).result,
             std::string("{\"effects\":[{\"kind\":\"reverb\",\"parameters\":[],\"presets\":[],\"title\":\"Hall "
                         "Reverb\"}],\"engines\":[],\"standard_instruments\":[]}"));
    // check compiles the source under the main path, over the other
    // sources; the session has no project root.
    QCOMPARE(rig.compiler->calls, (std::vector<std::string>{"completions 36 " + std::string(core::kInstrumentProbe),
                                                           "overlay lib/x.tonvel", "compile main.tonvel"}));
    // A compile that returns no success counts as a tool success reporting ok false, not as a
    // failed call.
    QVERIFY(rig.compiler->answer_compile(with_errors({})));
    settle();
    QCOMPARE(rig.agent->actions().at(2).result, std::string("{\"diagnostics\":[],\"ok\":false}"));
    QVERIFY(!rig.agent->actions().at(2).failed);
    // A negative time is refused before the workspace is asked, so `spectrum_asks` holds only s2
    // and s3. s2's null track is recorded as no track.
    QCOMPARE(rig.agent->actions().at(3).result, std::string("at_seconds must be a non-negative number"));
    QCOMPARE(rig.agent->actions().at(4).result, std::string("{\"peak_dbfs\":-3}"));
    QCOMPARE(rig.workspace->spectrum_asks,
             (std::vector<std::pair<std::optional<std::string>, double>>{{std::nullopt, 0.0}, {"lead", 2.5}}));
    QVERIFY(!rig.agent->is_working());
    // The session was never given a project root.
    QVERIFY(!rig.compiler->count("root"));
  }

  void aProposalIsCheckedAgainstTheChangedProject() {
    AgentRig rig;
    const std::string changed = "let x = 2\n";
    rig.provider->script = {
        calls_reply({tool_call("p", "propose_patch",
                               {{"path", "lib/x.tonvel"}, {"new_text", changed}, {"summary", "Two."}}),
                     tool_call("q", "propose_patch",
                               {{"path", "main.tonvel"}, {"new_text", kMain}, {"summary", "Same."}}),
                     tool_call("n", "propose_patch", {{"path", "nope.tonvel"}, {"new_text", "x"}, {"summary", "?"}})}),
        text_reply("done")};
    QVERIFY(rig.send("change"));
    settle();
    // The main source is compiled against the changed module.
    QCOMPARE(rig.compiler->calls, (std::vector<std::string>{"overlay lib/x.tonvel", "compile main.tonvel"}));
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    QCOMPARE(rig.agent->proposals().size(), std::size_t{1});
    const core::PatchProposal& proposal = rig.agent->proposals().front();
    QCOMPARE(proposal.old_text, std::string("let x = 1\n"));
    QCOMPARE(proposal.new_text, changed);
    QCOMPARE(proposal.state, State::Pending);
    QVERIFY(rig.agent->actions().at(0).result.ends_with("It compiles."));
    // Proposal `q` repeats `kMain`, which is the current text.
    QCOMPARE(rig.agent->actions().at(1).result, std::string("the new text is identical to the current file"));
    QCOMPARE(rig.agent->actions().at(2).result,
             std::string("there is no source at 'nope.tonvel'; paths are: lib/x.tonvel, main.tonvel"));
  }

  void overlaysOfDeletedSourcesAreRemoved() {
    AgentRig rig;
    rig.provider->script = {calls_reply({check_call("a")}), text_reply("ok"), calls_reply({check_call("b")}),
                            text_reply("ok")};
    QVERIFY(rig.send("one"));
    settle();
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    rig.workspace->sources.erase("lib/x.tonvel");
    rig.workspace->sources["lib/y.tonvel"] = "let y = 1\n";
    QVERIFY(rig.send("two"));
    settle();
    // The second round drops the deleted `lib/x` overlay and overlays the new `lib/y` before
    // compiling.
    QCOMPARE(rig.compiler->calls,
             (std::vector<std::string>{"overlay lib/x.tonvel", "compile main.tonvel", "drop lib/x.tonvel",
                                       "overlay lib/y.tonvel", "compile main.tonvel"}));
  }

  void renderPreviewLeavesNoFolderBehind() {
    AgentRig rig;
    auto folders = [&] {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::directory_iterator(rig.temp.path())) found.push_back(entry.path());
      return found;
    };
    // Three renders in one round, answered one at a time: success, compile errors, render failure.
    rig.provider->script = {calls_reply({tool_call("1", "render_preview"), tool_call("2", "render_preview"),
                                         tool_call("3", "render_preview")}),
                            text_reply("done")};
    QVERIFY(rig.send("measure"));
    settle();
    // 1: measured.
    QCOMPARE(folders().size(), std::size_t{1});
    QVERIFY(folders().front().filename().string().starts_with("tonvel-assistant-"));
    QCOMPARE(std::filesystem::status(folders().front()).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_all);
    QVERIFY(rig.compiler->answer_compile(compiled()));
    const tonvel_bridge::RenderOptions& options = rig.compiler->render_options.at(0);
    QVERIFY(options.path.ends_with("/preview.wav"));
    QCOMPARE(options.bit_depth, std::int64_t{32});
    QVERIFY(options.floating_point);
    tonvel_bridge::RenderResult rendered;
    rendered.ok = true;
    rendered.realtime_factor = 41.5;
    // 96,000 frames at 48,000 Hz give a duration of 2 s; peak, true peak and loudness are reported
    // as given, and the speed 41.5 is reported as 42.
    rendered.files.push_back({options.path, 96000, 48000, 2, -6.5, -6.0, -18.25});
    QVERIFY(rig.compiler->answer_render(rendered));
    settle();
    QCOMPARE(rig.agent->actions().at(0).result,
             std::string("{\"duration_seconds\":2,\"integrated_lufs\":-18.25,\"render_speed_x_realtime\":42,"
                         "\"sample_peak_dbfs\":-6.5,\"sample_rate\":48000,\"true_peak_dbtp\":-6}"));
    // One folder still exists while the next render is under way.
    QVERIFY(folders().size() == 1);
    // 2: the composition does not compile.
    QVERIFY(rig.compiler->answer_compile(with_errors({core_error("E1", 3, "bad")})));
    settle();
    QCOMPARE(rig.agent->actions().at(1).result, std::string("the composition does not compile: E1 line 3: bad"));
    QVERIFY(rig.agent->actions().at(1).failed);
    // 3: the render fails to run.
    QVERIFY(rig.compiler->answer_compile(compiled()));
    QVERIFY(rig.compiler->answer_render(std::unexpected(tonvel_bridge::TonvelError::library("disk full"))));
    settle();
    QCOMPARE(rig.agent->actions().at(2).result, std::string("disk full"));
    // Once the last render failed, no folder is left behind.
    QVERIFY(folders().empty());
    QVERIFY(!rig.agent->is_working());
  }

  void aRenderOvertakenByAResetRemovesItsFolder() {
    AgentRig rig;
    rig.provider->script = {calls_reply({tool_call("1", "render_preview")})};
    QVERIFY(rig.send("measure"));
    settle();
    QVERIFY(!std::filesystem::is_empty(rig.temp.path()));
    rig.agent->reset();
    // After the reset, the late compile answer starts no render, and the folder made for it is
    // removed.
    QVERIFY(rig.compiler->answer_compile(compiled()));
    QVERIFY(rig.compiler->renders.empty());
    QVERIFY(std::filesystem::is_empty(rig.temp.path()));
  }

  // One answer asks for 10,000 reads of a 20 KB project, through the real
  // client: a round runs 32 calls at most and keeps 512 KiB of results, so
  // the next request stays under a megabyte and the whole exchange asks
  // for far less memory than the 200 MB of results it asked for; the user
  // is told.
  void aReplyOfTenThousandCallsIsBounded() {
    AgentRig rig("");
    // About 20 KB of main source, so each read returns a large result.
    rig.workspace->sources = {{"main.tonvel", "composition \"A\" {\n" + std::string(20000, ' ') + "}\n"}};
    std::string blocks;
    for (int i = 0; i < 10000; ++i) {
      if (i > 0) blocks += ',';
      blocks += "{\"type\":\"tool_use\",\"id\":\"t" + std::to_string(i) + "\",\"name\":\"read_project\",\"input\":{}}";
    }
    // Canned HTTP answers for the real provider client: 10,000 tool calls, then a final text.
    auto record = std::make_shared<FakeTransport::Record>();
    record->results.push_back(
        HTTPAnswer{QByteArray::fromStdString("{\"content\":[" + blocks + "],\"stop_reason\":\"tool_use\"}"), 200});
    record->results.push_back(
        HTTPAnswer{"{\"content\":[{\"type\":\"text\",\"text\":\"Done.\"}],\"stop_reason\":\"end_turn\"}", 200});
    auto provider = std::make_shared<AnthropicProvider>(
        ProviderSettings(core::AssistantProviderKind::Anthropic, "https://api.anthropic.com"), "sk-ant",
        std::make_unique<FakeTransport>(record));

    // Bytes allocated in the process are measured around the whole exchange.
    const std::uint64_t before = tonvel_testing::bytes_allocated_in_process();
    QVERIFY(rig.agent->send("read it all", provider));
    QVERIFY(QTest::qWaitFor([&] { return !rig.agent->is_working(); }, 60000));
    const std::uint64_t allocated = tonvel_testing::bytes_allocated_in_process() - before;

    QCOMPARE(record->requests.size(), std::size_t{2});
    const qsizetype next = record->requests[1].body.size();
    // The request after the round stays under 1 MiB.
    QVERIFY2(next < (1 << 20), std::to_string(next).c_str());
    // The whole exchange allocates under 64 MiB.
    QVERIFY2(allocated < (std::uint64_t{64} << 20), std::to_string(allocated).c_str());
    // The reads that fit the round's 512 KiB are kept, the rest of the 32
    // refused; the 33rd call answers for itself and the 9967 after it.
    QCOMPARE(rig.agent->actions().size(), std::size_t{33});
    const auto& asked = std::get<AssistantTurn::Assistant>(rig.agent->turns().at(1).value);
    QCOMPARE(asked.calls.size(), std::size_t{33});
    const auto& answered = std::get<AssistantTurn::ToolResults>(rig.agent->turns().at(2).value).outcomes;
    QCOMPARE(answered.size(), std::size_t{33});
    std::size_t kept = 0;
    std::size_t kept_bytes = 0;
    // Counts the leading successful outcomes among the first 32 and their bytes; the first refused
    // one ends the count.
    for (std::size_t i = 0; i < 32 && !answered[i].is_error; ++i, ++kept) kept_bytes += answered[i].content.size();
    // Each read is over 20 KB, so 512 KiB holds somewhat more than 16 and fewer than 32 of them.
    QVERIFY(kept > 16 && kept < 32);
    QVERIFY(kept_bytes <= core::kMaxRoundResultBytes);
    // The 33rd outcome covers the remaining calls: 10,000 − 33 = 9,967 after it.
    QVERIFY(answered.back().content.starts_with("refused: one reply may call at most 32 tools; this call and the 9967"));
    QCOMPARE(rig.texts(Role::Notice),
             (std::vector<std::string>{"The model asked for 10000 tool calls in one reply; only the first 32 were run. "
                                       "The results of this round of tools reached 512 KiB; " +
                                       std::to_string(32 - kept) + " call(s) after that were refused."}));
    QCOMPARE(rig.texts(Role::Assistant), (std::vector<std::string>{"Done."}));
  }

  // An accepted proposal follows the document's undo and redo of it.
  void anAcceptedProposalFollowsUndoAndRedo() {
    AgentRig rig;
    rig.provider->script = {calls_reply({tool_call("1", "propose_patch", {{"path", "main.tonvel"},
                                                                          {"new_text", "composition \"B\" {}\n"},
                                                                          {"summary", "B"}})}),
                            text_reply("done")};
    QVERIFY(rig.send("propose"));
    settle();
    QVERIFY(rig.compiler->answer_compile(compiled()));
    settle();
    // Watching starts after the proposal exists, so only the accept and the two state changes that
    // follow are counted.
    QSignalSpy changed(rig.agent.get(), &AssistantAgent::proposalsChanged);
    const auto state = [&] { return rig.agent->proposals().at(0).state; };
    rig.agent->accept(rig.agent->proposals().at(0).id);
    QCOMPARE(state(), State::Accepted);
    // Typing the old text back is taken as an undo of the accepted change.
    rig.workspace->edit("main.tonvel", kMain);
    QCOMPARE(state(), State::Undone);
    // An edit of another file leaves the state alone and emits nothing, hence 3 changes in all.
    rig.workspace->edit("lib/x.tonvel", "let x = 2\n");
    QCOMPARE(state(), State::Undone);
    rig.workspace->edit("main.tonvel", "composition \"B\" {}\n");
    QCOMPARE(state(), State::Accepted);
    QCOMPARE(changed.count(), 3);
    // Accept and reject act on a pending proposal only.
    rig.workspace->edit("main.tonvel", kMain);
    // Accept on an undone proposal applies nothing: still one application.
    rig.agent->accept(rig.agent->proposals().at(0).id);
    QCOMPARE(state(), State::Undone);
    QCOMPARE(rig.workspace->applied.size(), std::size_t{1});
  }

  void decisionsOnProposals() {
    AgentRig rig;
    auto propose = [&](const std::string& id, const std::string& path, const std::string& text) {
      return tool_call(id, "propose_patch", {{"path", path}, {"new_text", text}, {"summary", "S" + id}});
    };
    rig.provider->script = {calls_reply({propose("1", "main.tonvel", "composition \"B\" {}\n"),
                                         propose("2", "main.tonvel", "composition \"C\" {}\n"),
                                         propose("3", "lib/x.tonvel", "let x = 3\n"),
                                         propose("4", "lib/x.tonvel", "let x = 4\n"),
                                         propose("5", "main.tonvel", "composition \"D\" {}\n")}),
                            text_reply("done")};
    QVERIFY(rig.send("propose"));
    settle();
    // Each of the five proposals compiles separately and needs its own answer.
    for (int i = 0; i < 5; ++i) {
      QVERIFY(rig.compiler->answer_compile(compiled()));
      settle();
    }
    const auto id = [&](std::size_t i) { return rig.agent->proposals().at(i).id; };
    const auto state = [&](std::size_t i) { return rig.agent->proposals().at(i).state; };
    QCOMPARE(rig.agent->proposals().size(), std::size_t{5});
    const std::size_t rows = rig.agent->actions().size();

    // Two proposals for one file: the second is stale once the first is in.
    rig.agent->accept(id(0));
    QCOMPARE(state(0), State::Accepted);
    QCOMPARE(rig.workspace->applied.size(), std::size_t{1});
    QCOMPARE(rig.workspace->applied.front().summary, std::string("S1"));
    // Proposal 2's old text was `kMain`, which the first accept replaced, so it is rejected as
    // stale with a notice.
    rig.agent->accept(id(1));
    QCOMPARE(state(1), State::Rejected);
    QCOMPARE(rig.texts(Role::Notice), (std::vector<std::string>{std::string(core::kStaleProposalNotice)}));
    QCOMPARE(rig.agent->actions().size(), rows + 1);
    // Accepting twice applies once; rejecting an accepted one does nothing.
    rig.agent->accept(id(0));
    rig.agent->reject(id(0));
    QCOMPARE(rig.workspace->applied.size(), std::size_t{1});
    QCOMPARE(state(0), State::Accepted);
    // The user typed into the file: stale.
    rig.workspace->sources["lib/x.tonvel"] = "let x = 1 // edited\n";
    rig.agent->accept(id(2));
    QCOMPARE(state(2), State::Rejected);
    QCOMPARE(rig.workspace->sources["lib/x.tonvel"], std::string("let x = 1 // edited\n"));
    // A deleted source: stale too.
    rig.workspace->sources.clear();
    rig.agent->accept(id(4));
    QCOMPARE(state(4), State::Rejected);
    QCOMPARE(rig.texts(Role::Notice).size(), std::size_t{3});
    // Stale rejections add notices but no rows: the row count is unchanged since the first accept.
    QCOMPARE(rig.agent->actions().size(), rows + 1);

    // With the document gone an accept leaves the proposal pending; a
    // reject needs no document.
    delete rig.workspace.data();
    rig.agent->accept(id(3));
    // With no document an accept cannot check or apply, so the proposal stays pending.
    QCOMPARE(state(3), State::Pending);
    rig.agent->reject(id(3));
    QCOMPARE(state(3), State::Rejected);
    // The reject row names the path and the proposal's summary; index 3 holds the proposal with id
    // "4".
    const core::AssistantAction& row = rig.agent->actions().back();
    QCOMPARE(row.tool, std::string("rejected by user"));
    QCOMPARE(row.input, std::string("lib/x.tonvel"));
    QCOMPARE(row.result, std::string("S4"));
    // An unknown id is ignored; the only row added since is the reject's, giving 2 in all.
    rig.agent->accept(tonvel_project::Uuid::random());
    QCOMPARE(rig.agent->actions().size(), rows + 2);
  }
};

TONVEL_QT_TEST(AssistantAgentTest)
#include "assistant_agent_test.moc"

// The document model as the assistant's workspace: its sources and main
// path, an accepted change as one undo step named after it, the measurement
// of its preview and stems, and the agent's tools once the window is gone.

#include <QTest>
#include <nlohmann/json.hpp>

#include "agent_test_support.hpp"
#include "engine_window.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/document_workspace.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
namespace core = tonvel_ui::core;

namespace {

// A lead and a bass track, short so that the render stays quick.
const std::string kTwoTracks =
    "composition \"Two\" {\n    instrument lead: SynthLead {\n        play A4 duration 1/4\n    }\n"
    "    instrument bass: SynthLead {\n        play A2 duration 1/4\n    }\n}\n";

}  // namespace

// Uses a real window model; the agent and its compiler come from fake window services.
class DocumentWorkspaceTest : public QObject {
  Q_OBJECT

 private slots:
  void sourcesAndAnAcceptedChangeAsOneUndoStep() {
    TestWindow w;
    DocumentWorkspace& workspace = w.model.assistant_workspace();
    // Even with an instrument saved, the workspace reports a single source, the main file, with
    // the project's text.
    QVERIFY(w.model.sources().save_instrument("Pad", "instrument Pad: SynthPad {}\n"));
    const std::string main = workspace.assistant_main_path();
    QCOMPARE(main, w.project().main_path());
    const core::SourceMap sources = workspace.assistant_sources();
    QCOMPARE(sources.size(), std::size_t{1});
    QCOMPARE(sources.at(main), *w.project().text(main));

    // The agent proposes a change; accepting it is one undo step, and the
    // proposal follows the document's undo and redo of it.
    auto provider = std::make_shared<ScriptedProvider>();
    // The script: a propose_patch call on the main file, then a closing text reply.
    provider->script = {calls_reply({tool_call("p", "propose_patch",
                                               {{"path", main}, {"new_text", "composition \"New\" {}\n"},
                                                {"summary", "Start afresh."}})}),
                        text_reply("done")};
    FakeWindowServices window;
    AssistantAgent agent(&workspace, "", AssistantAgent::Services{.window = window});
    // Constructing the agent already made one compiler session, which the proposal's compile goes
    // through.
    FakeCompiler* compiler = window.compilers.front();
    QVERIFY(agent.send("change", provider));
    settle();
    // The proposal's compile is answered before the proposal is accepted.
    QVERIFY(compiler->answer_compile(compiled()));
    settle();
    const std::string before = *w.project().text(main);
    // Recorded so the test can show that undoing the accepted change returns exactly to this step.
    const QString earlier_step = w.undo.undo_action_name();
    agent.accept(agent.proposals().at(0).id);
    QCOMPARE(*w.project().text(main), std::string("composition \"New\" {}\n"));
    // The step's name is "Assistant: " followed by the proposal's summary.
    QCOMPARE(w.undo.undo_action_name(), QStringLiteral("Assistant: Start afresh."));
    QCOMPARE(agent.proposals().at(0).state, core::PatchProposal::State::Accepted);
    w.undo.undo();
    QCOMPARE(*w.project().text(main), before);
    QCOMPARE(agent.proposals().at(0).state, core::PatchProposal::State::Undone);
    QCOMPARE(w.undo.undo_action_name(), earlier_step);
    w.undo.redo();
    QCOMPARE(*w.project().text(main), std::string("composition \"New\" {}\n"));
    QCOMPARE(agent.proposals().at(0).state, core::PatchProposal::State::Accepted);
    w.undo.undo();
    QCOMPARE(agent.proposals().at(0).state, core::PatchProposal::State::Undone);

    // A path that is no source changes nothing and leaves no step.
    workspace.assistant_apply("src/gone.tonvel", "x", "Nothing.");
    QCOMPARE(w.undo.undo_action_name(), earlier_step);
  }

  void aClosedWindowClosesTheDocumentForTheTools() {
    auto w = std::make_unique<TestWindow>();
    auto provider = std::make_shared<ScriptedProvider>();
    provider->script = {calls_reply({tool_call("r", "read_project")}), text_reply("done")};
    FakeWindowServices window;
    AssistantAgent agent(&w->model.assistant_workspace(), "", AssistantAgent::Services{.window = window});
    // The agent outlives the window; its read_project tool then reports the document as closed
    // instead of reading it.
    w.reset();
    QVERIFY(agent.send("look", provider));
    settle();
    QCOMPARE(agent.actions().at(0).result, std::string("the document is closed"));
  }

  void theSpectrumOfThePreviewAndItsStems() {
    EngineWindow w;
    DocumentWorkspace& workspace = w.model.assistant_workspace();
    // Before any preview exists there is nothing to measure.
    QVERIFY(!workspace.assistant_spectrum(std::nullopt, 0));
    w.model.sources().set_text(kTwoTracks, w.model.project().main_path());
    QVERIFY(compile_and_wait(w.model));
    // The preview render only begins once the clock passes the preview delay.
    w.clock.advance(PreviewExport::kPreviewDelay);
    QVERIFY(wait_until([&] { return w.model.preview_export().preview() != nullptr; }));
    const auto& mix = *w.model.preview_export().preview();
    QVERIFY(mix.frames() > 4096);

    // A start far past the end is clamped to the last n frames, n at most 32768. With 48000 frames
    // at 48 kHz, the window starts at (48000-32768)/48000, about 0.317 s.
    const auto master = workspace.assistant_spectrum(std::nullopt, 1e300);
    QVERIFY(master);
    const auto measured = nlohmann::json::parse(*master);
    const std::int64_t n = std::min<std::int64_t>(mix.frames(), 32768);
    QCOMPARE(measured.at("window_samples").get<std::int64_t>(), n);
    QCOMPARE(measured.at("window_start_seconds").get<double>(),
             static_cast<double>(mix.frames() - n) / mix.sample_rate());
    QCOMPARE(measured.at("sample_rate").get<double>(), mix.sample_rate());
    QVERIFY(measured.at("peak_dbfs").get<double>() > -60);

    // A stem is chosen by its instrument's name from the program.
    QVERIFY(workspace.assistant_spectrum(std::string("lead"), 0));
    // Stem names match exactly.
    QVERIFY(!workspace.assistant_spectrum(std::string("Lead"), 0));
    QVERIFY(!workspace.assistant_spectrum(std::string("drums"), 0));
  }
};

TONVEL_QT_TEST(DocumentWorkspaceTest)
#include "document_workspace_test.moc"

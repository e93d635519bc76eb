// The compose view as a window lends it (its model over the fakes, the
// faked dialogs, clipboard and window services, settings, the hub),
// answered by a scripted
// provider and composed on the library's own sessions: its phases and
// examples, the Compose key the window hands it, the piece's actions
// (Open, Return, Replace with its one undo step, Copy), Listen with its
// level and its end, and what a piece shows.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/models/assistant/assistant_model.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/notification_hub.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/sound_player.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/wavelab/wave_lab_workspace.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/scripted_provider.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"
#include "tonvel_ui/views/assistant/compose_view.hpp"
#include "tonvel_ui/views/assistant/compose_widgets.hpp"
#include "tonvel_ui/views/instrument_lab/instrument_lab_space.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/waveform_view.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::ScriptedProvider;
using models::testing::TestWindow;
using ComposePhaseKind = models::ComposerPhase::Kind;
namespace tw = tonvel_design::widgets;

namespace {

// A loud piece of three notes, as a model answers it.
constexpr const char* kNightRain =
    "composition \"Night / Rain?\" {\n    master {\n        gain 12dB\n    }\n"
    "    instrument a: GrandPiano {\n        play [C4, E4, G4] duration 1/4 velocity ff\n"
    "        play [A3, C4, E4] duration 1/4 velocity f\n    }\n}\n";

models::AssistantProvider::Answer compose_answer(const std::string& program) {
  core::AssistantReply reply = models::testing::text_reply("Here it is.\n```tonvel\n" + program + "```\n");
  reply.model = "local-7b";
  return reply;
}

// A window's parts over the fakes, the user's data folder in a temporary
// one, and the compose view the factory makes of them.
struct ComposeRig {
  tonvel_testing::TempDir data{"compose-view-data"};
  QByteArray saved_data_home = qgetenv("XDG_DATA_HOME");
  TestWindow w;
  models::MemorySettings settings;
  models::NotificationHub hub;
  tonvel_ui::views::testing::NoDialogs ui;
  tonvel_ui::views::testing::RecordedCommands commands;
  // The library's sessions, and an output on which no player can be made.
  models::testing::FakeWindowServices services = models::testing::FakeWindowServices::over_library();
  std::unique_ptr<models::AssistantModel> assistant = make_assistant_model(w.model, settings, ui, services);
  std::unique_ptr<models::DocumentationModel> documentation = make_documentation_model(w.model, settings, services);
  std::unique_ptr<models::InstrumentLabWorkspace> instrument_lab =
      make_instrument_lab_workspace(w.model, settings, services);
  std::unique_ptr<models::WaveLabVisit> wave_lab = std::make_unique<models::WaveLabVisit>(w.model, settings);
  WindowParts parts{w.model, w.undo, commands, settings, hub, ui, services, *assistant, *documentation, *instrument_lab, *wave_lab};
  std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
  std::vector<std::filesystem::path>& opened = services.opener.opened;
  std::unique_ptr<QWidget> widget;

  ComposeRig() {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
    services.output = std::make_unique<models::testing::RefusingSoundOutput>();
  }
  ~ComposeRig() {
    widget.reset();
    qputenv("XDG_DATA_HOME", saved_data_home);
  }

  ComposeView& make(bool with_provider = true) {
    ComposeProvider source{QStringLiteral("Local model \u00b7 default"), nullptr};
    if (with_provider) source.make = [p = provider] { return p; };
    widget.reset(make_compose_view(parts, nullptr, std::move(source)));
    widget->resize(900, 760);
    return view();
  }
  // The view over the models' silent output, on which players start.
  ComposeView& make_playing() {
    services.output = std::make_unique<models::testing::SilentSoundOutput>();
    return make();
  }
  ComposeView& view() { return *qobject_cast<ComposeView*>(widget.get()); }

  template <typename T = QWidget>
  T* named(const char* name) {
    return widget->findChild<T*>(QString::fromLatin1(name));
  }
  QPushButton* button(const QString& text) {
    for (auto* b : widget->findChildren<QPushButton*>()) {
      if (b->text() == text && b->isVisibleTo(widget.get())) return b;
    }
    return nullptr;
  }
  ComposeLink* example(std::size_t index) {
    for (auto* link : widget->findChildren<ComposeLink*>()) {
      if (link->text() == QString::fromLatin1(ComposeView::kExamples.at(index))) return link;
    }
    return nullptr;
  }
  bool shows(const QString& text) {
    for (auto* label : widget->findChildren<QLabel*>()) {
      if (label->isVisibleTo(widget.get()) && label->text() == text) return true;
    }
    return false;
  }

  // Composes `program` to its end on the library's session; the window's
  // executor, which decodes the measurement's render, runs as it waits.
  bool compose_piece(const std::string& prompt = "rain at night", const char* program = kNightRain) {
    provider->script.push_back(compose_answer(program));
    view().composer().set_prompt(prompt);
    named<QPushButton>("compose-button")->click();
    return models::testing::wait_until([&] {
             w.executor.run_all();
             return view().composer().phase().kind != ComposePhaseKind::Working;
           }) &&
           view().composer().phase().kind == ComposePhaseKind::Done;
  }
};

QStringList readout_captions(QWidget& result) {
  QStringList captions;
  for (auto* readout : result.findChildren<tw::Readout*>()) captions << readout->accessibleName();
  return captions;
}

}  // namespace

class ComposeViewTest : public QObject {
  Q_OBJECT

 private slots:
  void examplesFollowThePromptExactly() {
    ComposeRig rig;
    rig.make();
    rig.widget->show();
    auto* examples = rig.example(2);
    QVERIFY(examples != nullptr);
    auto* compose = rig.named<QPushButton>("compose-button");
    QVERIFY(!compose->isEnabled());

    // Spaces and line breaks hide the examples and leave Compose off.
    QTest::keyClicks(rig.named<QPlainTextEdit>("compose-prompt"), "  ");
    QCOMPARE(rig.view().composer().prompt(), std::string("  "));
    QVERIFY(!examples->isVisible());
    QVERIFY(!compose->isEnabled());

    rig.view().composer().set_prompt("");
    QVERIFY(examples->isVisible());
    QTest::mouseClick(examples, Qt::LeftButton);
    QCOMPARE(rig.view().composer().prompt(), std::string(ComposeView::kExamples[2]));
    QCOMPARE(rig.named<QPlainTextEdit>("compose-prompt")->toPlainText(), QString::fromLatin1(ComposeView::kExamples[2]));
    QVERIFY(!examples->isVisible());
    QVERIFY(compose->isEnabled());
  }

  void phasesFromWorkingToFailedToDone() {
    ComposeRig rig;
    ComposeView& view = rig.make();
    view.show();
    auto* prompt = rig.named<QPlainTextEdit>("compose-prompt");
    auto* compose = rig.named<QPushButton>("compose-button");

    // Working: the editor is off, Stop and the progress stand in for Compose.
    rig.provider->hold = true;
    view.composer().set_prompt("a slow waltz");
    compose->click();
    QCOMPARE(view.composer().phase().kind, ComposePhaseKind::Working);
    QVERIFY(!prompt->isEnabled());
    QVERIFY(!compose->isVisible());
    auto* stop = rig.button(QStringLiteral("Stop"));
    QVERIFY(stop != nullptr);
    QVERIFY(stop->shortcut().isEmpty());
    auto* badge = view.findChild<tw::StatusBadge*>();
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->accessible_value(), QStringLiteral("Writing the piece\u2026"));

    // Stop: idle at once, and the request in flight is aborted.
    stop->click();
    QCOMPARE(view.composer().phase().kind, ComposePhaseKind::Idle);
    QVERIFY(compose->isVisible());
    QVERIFY(prompt->isEnabled());
    models::testing::settle();
    QCOMPARE(rig.provider->held(), std::size_t{0});

    // Failed: the error's text under the octagon.
    rig.provider->hold = false;
    core::AssistantReply refusal = models::testing::text_reply("", {core::StopKind::Refusal{"Not this."}});
    rig.provider->script.push_back(refusal);
    compose->click();
    QVERIFY(models::testing::wait_until([&] { return view.composer().phase().kind == ComposePhaseKind::Failed; }));
    QVERIFY(rig.shows(QStringLiteral("The model declined this request. Not this.")));

    // Done: the result section, which a new run hides and a cancel shows
    // again with the same piece.
    QVERIFY(rig.compose_piece());
    QVERIFY(!rig.shows(QStringLiteral("The model declined this request. Not this.")));
    auto* result = rig.named("compose-result");
    QVERIFY(result && result->isVisible());
    QVERIFY(rig.shows(QStringLiteral("Night / Rain?")));
    QCOMPARE(readout_captions(*result),
             (QStringList{"Length", "Tracks", "Notes", "Peak", "Loudness", "Requests", "Model"}));
    rig.provider->hold = true;
    compose->click();
    QVERIFY(!result->isVisible());
    rig.button(QStringLiteral("Stop"))->click();
    QVERIFY(result->isVisible());
    QCOMPARE(rig.named("compose-result"), result);
  }

  void composeWithoutAProviderDoesNothing() {
    ComposeRig rig;
    ComposeView& view = rig.make(false);
    view.composer().set_prompt("a waltz");
    rig.named<QPushButton>("compose-button")->click();
    QCOMPARE(view.composer().phase().kind, ComposePhaseKind::Idle);
    QVERIFY(rig.provider->requests.empty());
  }

  // The assistant's Compose key, which the window hands to the view while
  // the workspace shows: it presses Compose while the button is shown and
  // enabled, and is declined otherwise, so that the window plays instead.
  void theComposeKeyComposesWhileTheButtonShows() {
    ComposeRig rig;
    ComposeView& view = rig.make();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const core::CommandRow& compose = core::command_row(core::Command::compose);

    // An empty prompt: Compose is off.
    QVERIFY(!rig.named<QPushButton>("compose-button")->isEnabled());
    QVERIFY(!view.run_workspace_command(compose));
    // Not a key of the compose view.
    QVERIFY(!view.run_workspace_command(core::command_row(core::Command::stopReply)));

    rig.provider->hold = true;
    QTest::keyClicks(rig.named<QPlainTextEdit>("compose-prompt"), "a waltz");
    QVERIFY(view.run_workspace_command(compose));
    QTRY_COMPARE(view.composer().phase().kind, ComposePhaseKind::Working);
    QTRY_COMPARE(rig.provider->requests.size(), std::size_t{1});
    // Composing hides the button: the key is declined again.
    QVERIFY(!view.run_workspace_command(compose));
    view.composer().cancel();
    QVERIFY(view.run_workspace_command(compose));
    QTRY_COMPARE(rig.provider->requests.size(), std::size_t{2});
    view.composer().cancel();
    // A view that is not shown takes no key.
    view.hide();
    QVERIFY(!view.run_workspace_command(compose));
  }

  void openReplaceAndCopy() {
    ComposeRig rig;
    ComposeView& view = rig.make();
    view.show();
    QVERIFY(rig.compose_piece());
    const std::string source = view.composer().piece()->source;

    rig.button(QStringLiteral("Copy Code"))->click();
    QCOMPARE(rig.ui.clipboard, std::optional(QString::fromStdString(source)));
    QCOMPARE(view.note(), std::optional(QStringLiteral("Copied.")));
    QVERIFY(rig.shows(QStringLiteral("Copied.")));

    // Open saves under the title and asks the window to open the file; so
    // does Return outside the description, while Return in it breaks the
    // line.
    const std::filesystem::path folder = rig.data.path() / "ZUPH Tonvel" / "Compositions";
    rig.named<QPushButton>("compose-open")->click();
    QCOMPARE(view.note(), std::optional(QStringLiteral("Saved as Night - Rain-.tonvel.")));
    QCOMPARE(tonvel_testing::read_file(folder / "Night - Rain-.tonvel"), source);
    QCOMPARE(rig.opened, (std::vector<std::filesystem::path>{folder / "Night - Rain-.tonvel"}));
    auto* prompt = rig.named<QPlainTextEdit>("compose-prompt");
    QTest::keyClick(prompt, Qt::Key_Return);
    QCOMPARE(rig.opened.size(), std::size_t{1});
    QCOMPARE(view.composer().prompt(), std::string("rain at night\n"));
    QTest::keyClick(rig.button(QStringLiteral("Copy Code")), Qt::Key_Return);
    QCOMPARE(view.note(), std::optional(QStringLiteral("Saved as Night - Rain- 2.tonvel.")));
    QCOMPARE(rig.opened.size(), std::size_t{2});

    // Replace: one undo step named for it, the main source selected, the
    // code workspace shown; the same piece again edits nothing.
    models::DocumentModel& model = rig.w.model;
    const std::string main = model.project().main_path();
    const std::string before = *model.project().bundle().source(main);
    model.set_space(core::Space::assistant);
    model.sources().set_selected_source("");
    rig.button(QStringLiteral("Replace This Document's Code"))->click();
    QCOMPARE(*model.project().bundle().source(main), source);
    QCOMPARE(model.sources().selected_source(), main);
    QCOMPARE(model.space(), core::Space::code);
    QCOMPARE(rig.w.undo.undo_action_name(), QStringLiteral("Replace with Composed Piece"));
    rig.button(QStringLiteral("Replace This Document's Code"))->click();
    rig.w.undo.undo();
    QCOMPARE(*model.project().bundle().source(main), before);
    QVERIFY(!rig.w.undo.can_undo());

    // A new run clears the note.
    rig.provider->hold = true;
    rig.named<QPushButton>("compose-button")->click();
    QCOMPARE(view.note(), std::nullopt);
  }

  void anUnwritableFolderSaysWhyAndKeepsThePiece() {
    ComposeRig rig;
    ComposeView& view = rig.make();
    view.show();
    QVERIFY(rig.compose_piece());
    // A file where the data folder's own folder should be.
    tonvel_testing::write_file(rig.data.path() / "ZUPH Tonvel", "x");
    rig.named<QPushButton>("compose-open")->click();
    QVERIFY(view.note().has_value());
    std::error_code why;
    std::filesystem::create_directories(rig.data.path() / "ZUPH Tonvel" / "Compositions", why);
    QVERIFY(why);
    QCOMPARE(*view.note(), QString::fromStdString(why.message()));
    QVERIFY(rig.opened.empty());
    QVERIFY(view.composer().piece().has_value());
    QVERIFY(rig.named("compose-result")->isVisible());
  }

  void listenPlaysAtTheMonitorLevelUntilItsOwnEnd() {
    ComposeRig rig;
    rig.w.audio.gain_db = -6;
    ComposeView& view = rig.make_playing();
    view.show();
    QVERIFY(rig.compose_piece());
    auto* listen = rig.named<QPushButton>("compose-listen");
    QVERIFY(listen->isEnabled());
    QCOMPARE(listen->text(), QStringLiteral("Listen"));
    listen->click();
    QVERIFY(view.is_listening());
    QCOMPARE(listen->text(), QStringLiteral("Stop"));
    QVERIFY(std::abs(view.player()->volume() - 0.501187f) < 1e-5f);
    const double length = view.player()->duration();
    QVERIFY(length > 0.2);
    // The level is read once.
    rig.w.audio.gain_db = 0;
    QVERIFY(std::abs(view.player()->volume() - 0.501187f) < 1e-5f);

    // Stop, then Listen again half-way: the first Listen's end leaves the
    // second playing, which ends at its own length plus a tenth.
    rig.w.clock.advance(length / 2);
    listen->click();
    QVERIFY(!view.is_listening());
    QVERIFY(view.player() != nullptr);
    listen->click();
    QCOMPARE(view.player()->volume(), 1.0f);
    rig.w.clock.advance(length / 2 + 0.1 + 0.01);
    QVERIFY(view.is_listening());
    rig.w.clock.advance(length / 2 - 0.02);
    QVERIFY(view.is_listening());
    rig.w.clock.advance(0.02);
    QVERIFY(!view.is_listening());
    QCOMPARE(listen->text(), QStringLiteral("Listen"));
  }

  void listenWithoutAnOutput() {
    // The window's output is disabled: Listen is off and says why.
    ComposeRig rig;
    rig.w.audio.enabled = false;
    ComposeView& view = rig.make();
    view.show();
    QVERIFY(rig.compose_piece());
    auto* listen = rig.named<QPushButton>("compose-listen");
    QVERIFY(!listen->isEnabled());
    QCOMPARE(listen->toolTip(), QStringLiteral("The audio output is disabled in this session"));

    // An output whose player cannot be made: the note beside Listen says
    // so, and why.
    ComposeRig no_device;
    ComposeView& other = no_device.make();
    other.show();
    QVERIFY(no_device.compose_piece());
    auto* enabled = no_device.named<QPushButton>("compose-listen");
    QCOMPARE(enabled->toolTip(), QStringLiteral("Plays the offline render at the monitor level"));
    enabled->click();
    QVERIFY(!other.is_listening());
    QCOMPARE(other.note(), std::optional(QStringLiteral(
                               "The render could not be played: The sound device is in use by another program.")));
    QVERIFY(no_device.shows(*other.note()));
  }

  // The factory takes the view's sessions and output from the window that
  // lends it its parts: the piece compiles and is measured on a session the
  // window's services made (a fake, answered here), and Listen opens its
  // stream on the services' output.
  void theFactoryTakesItsSessionAndOutputFromTheWindow() {
    ComposeRig rig;
    models::testing::FakeWindowServices services;
    services.folder = rig.data.path();
    auto* output = new models::testing::SilentSoundOutput;
    services.output.reset(output);
    const WindowParts parts{rig.w.model, rig.w.undo, rig.commands, rig.settings, rig.hub, rig.ui, services,
                            *rig.assistant, *rig.documentation, *rig.instrument_lab, *rig.wave_lab};
    rig.widget.reset(make_compose_view(parts, nullptr, {QStringLiteral("Local model"), [p = rig.provider] { return p; }}));
    ComposeView& view = rig.view();
    view.show();
    rig.provider->script.push_back(compose_answer(kNightRain));
    view.composer().set_prompt("rain at night");
    rig.named<QPushButton>("compose-button")->click();
    models::testing::settle();
    QCOMPARE(services.compilers.size(), std::size_t{1});
    models::testing::FakeCompiler& session = *services.compilers.front();
    QVERIFY(session.answer_compile(models::testing::compiled()));
    models::testing::settle();
    QCOMPARE(session.render_options.size(), std::size_t{1});
    QVERIFY(session.render_options.back().path.starts_with(rig.data.path().string()));
    QVERIFY(session.answer_render_with_tone());
    models::testing::settle();
    // The render is decoded on the window's executor, not on the GUI thread.
    QCOMPARE(view.composer().phase().kind, ComposePhaseKind::Working);
    QCOMPARE(rig.w.executor.run_all(), std::size_t{1});
    models::testing::settle();
    QCOMPARE(view.composer().phase().kind, ComposePhaseKind::Done);
    QCOMPARE(output->opened, 0);
    rig.named<QPushButton>("compose-listen")->click();
    QVERIFY(view.is_listening());
    QCOMPARE(output->opened, 1);
    // Before the services it was lent.
    rig.widget.reset();
  }

  void whatAPieceShows() {
    // Warnings beyond four are left out; an unmeasured piece has no peak,
    // no loudness, no waveform and no Listen; the model's name shows only
    // when given.
    ComposeRig rig;
    models::testing::FakeWindowServices window;
    window.folder = rig.data.path();
    std::vector<models::testing::FakeCompiler*>& sessions = window.compilers;
    rig.widget = std::make_unique<ComposeView>(ComposeView::Services{
        .model = rig.w.model,
        .window = window,
        .ui = rig.ui,
        .provider = {QString(), [p = rig.provider] { return p; }},
        .knowledge = "K",
        .missing_knowledge = {"spec/grammar.ebnf", "Examples/aurora.tonvel"},
        .compositions_folder = rig.data.path(),
    });
    ComposeView& view = rig.view();
    view.show();
    QVERIFY(rig.shows(QStringLiteral("Part of the language description is missing from this build "
                                     "(spec/grammar.ebnf, Examples/aurora.tonvel); the model will know less.")));
    rig.provider->script.push_back(models::testing::text_reply("```tonvel\ncomposition \"Six\" {}\n```"));
    view.composer().set_prompt("six warnings");
    view.start();
    models::testing::settle();
    auto answer = models::testing::compiled();
    for (int i = 1; i <= 6; ++i) {
      tonvel_bridge::TonvelDiagnostic d;
      d.code = "W" + std::to_string(i);
      d.severity = tonvel_bridge::DiagnosticSeverity::Warning;
      d.message = "warning " + std::to_string(i);
      d.line = i;
      d.column = 1;
      answer->diagnostics.push_back(d);
    }
    QVERIFY(sessions.at(0)->answer_compile(answer));
    models::testing::settle();
    QVERIFY(sessions.at(0)->answer_render(std::unexpected(tonvel_bridge::TonvelError::library("no disk"))));
    models::testing::settle();
    QCOMPARE(view.composer().phase().kind, ComposePhaseKind::Done);
    auto* result = rig.named("compose-result");
    QCOMPARE(readout_captions(*result), (QStringList{"Length", "Tracks", "Notes", "Requests"}));
    int warnings = 0;
    for (auto* label : result->findChildren<TokenLabel*>()) warnings += label->text().contains(QStringLiteral("warning "));
    QCOMPARE(warnings, 4);
    QVERIFY(rig.named("compose-listen") == nullptr);
    QVERIFY(result->findChild<WaveformView*>() == nullptr);
    QVERIFY(rig.named<QPushButton>("compose-open") != nullptr);
    QVERIFY(rig.button(QStringLiteral("Replace This Document's Code")) != nullptr);
    QVERIFY(rig.button(QStringLiteral("Copy Code")) != nullptr);
    // Before the services it was lent.
    rig.widget.reset();
  }
};

TONVEL_QT_TEST(ComposeViewTest)
#include "compose_view_test.moc"

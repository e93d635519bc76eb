/*
 * Tests InstrumentLabModel against compiler sessions the test answers by hand, plus two end-to-end
 * runs through the library. FakeLab builds a test window, a registry extended with test engines,
 * in-memory settings and a temp folder; its FakeWindowServices appends every session the lab opens
 * to `sessions`. The tests move the window's manual clock to fire the lab's delayed refreshes and
 * scale steps, and read back the fake engine's call log. BridgeLab swaps in the library's
 * sessions, a thread-pool executor and an audio service on the null output, so it waits on
 * callbacks instead of answering them.
 */
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/lab_audition.hpp"
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"
#include "tonvel_ui/core/settings_table.hpp"
#include "tonvel_ui/models/audio_service.hpp"
#include "tonvel_ui/models/bridge_audio_host.hpp"
#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_model.hpp"
#include "tonvel_ui/models/instrument_lab/instrument_lab_workspace.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"

using namespace tonvel_ui::models;
using tonvel_ui::models::testing::compile_with;
using tonvel_ui::models::testing::compiled;
using tonvel_ui::models::testing::FakeCompiler;
using tonvel_ui::models::testing::FakeEngine;
using tonvel_ui::models::testing::FakeWindowServices;
using tonvel_ui::models::testing::library_compiler;
using tonvel_ui::models::testing::TestWindow;
using tonvel_ui::models::testing::wait_until;
using tonvel_ui::models::testing::with_errors;
using tonvel_ui::core::InstrumentDraft;
using tonvel_ui::core::LabEngine;
using tonvel_ui::core::LabRegistry;
namespace lab_text = tonvel_ui::core::lab_text;

namespace {

// The shared registry with three made-up engines whose ranges the tests
// need: a bass (28…76), a narrow one (40…45) and a piano (21…108).
LabRegistry lab_test_registry() {
  // Starting from the shared registry keeps its own engines, such as `plucked_string` and `patch`,
  // which the tests also select.
  LabRegistry registry = LabRegistry::shared();
  // Each tuple gives an engine name with the lowest and highest note of its range; the ranges
  // drive the clamping and scale tests.
  for (auto [name, low, high] : {std::tuple{"test_bass", 28, 76}, {"test_narrow", 40, 45}, {"test_piano", 21, 108}}) {
    LabEngine e;
    e.model = name;
    e.family = "test";
    e.range = {low, high};
    e.pitched = true;
    registry.engines.push_back(e);
  }
  return registry;
}

// A lab over a test window whose sessions are fakes: the first is the
// refresh's, the second the live audition's, later ones open files.
struct FakeLab {
  TestWindow window;
  LabRegistry registry = lab_test_registry();
  MemorySettings settings;
  tonvel_project::testing::TempDir temp;
  FakeWindowServices services;
  // A reference into `services`, so it sees each session the lab opens after the fixture is built.
  std::vector<FakeCompiler*>& sessions = services.compilers;
  std::unique_ptr<InstrumentLabModel> lab;

  // The folder is set before `make()` so that the lab's scratch folders land inside `temp`.
  explicit FakeLab(TonvelDocument doc = TonvelDocument()) : window(std::move(doc)) {
    services.folder = temp.path();
    make();
  }

  // Called again by tests after changing settings, replacing the lab so that a fresh one reads
  // them.
  void make() {
    lab = std::make_unique<InstrumentLabModel>(InstrumentLabModel::Services{
        window.model, registry, settings, window.clock, window.executor, services});
  }
  // `at()` throws if the lab has not yet opened that session; the refresh session is index 0.
  FakeCompiler& refresh_session() { return *sessions.at(0); }
  FakeCompiler& live_session() { return *sessions.at(1); }
  FakeEngine& engine() { return window.audio.engine_record; }

  // A refresh whose compile succeeded; its render stays pending.
  void compile_ok() {
    // Answering only the compile leaves the render request open, so the lab stays busy until a
    // test answers it.
    lab->refresh();
    QVERIFY(refresh_session().answer_compile(compiled()));
    QVERIFY(lab->compiles());
  }
  // The live program compiled and loaded.
  void go_live() {
    // The compile must be answered before the load, the order in which the live session asks.
    QVERIFY(live_session().answer_compile(compiled()));
    QVERIFY(live_session().answer_load());
  }
  // Edits the active draft's value of `name`.
  void edit(const std::string& name, double value) {
    // Drafts are edited as copies and handed back whole through `set_draft`.
    InstrumentDraft d = lab->draft();
    d.values[name] = value;
    lab->set_draft(d);
  }
};

// The library's sessions, with scratch folders in `folder`.
FakeWindowServices lab_services(const std::filesystem::path& folder) {
  FakeWindowServices services = FakeWindowServices::over_library();
  services.folder = folder;
  return services;
}

// A lab over the library's own sessions and decoder, with a real audio
// service on the null device.
struct BridgeLab {
  TonvelDocument document;
  MemorySettings settings;
  // A real audio service over the bridge host and its null output, so loads and notes reach a real
  // engine with no sound device.
  AudioService audio{std::make_unique<BridgeAudioHost>(std::make_unique<tonvel_bridge::NullAudioOutput>()), settings};
  ManualScheduler clock;
  ThreadPoolExecutor executor;
  DocumentModel model{document, {audio, clock, executor, library_compiler()}};
  // Members initialise in declaration order: `temp` comes before `services`, which reads its path,
  // and `lab` comes last because it refers to `model`, `settings` and `services`.
  tonvel_project::testing::TempDir temp;
  FakeWindowServices services = lab_services(temp.path());
  InstrumentLabModel lab{{model, LabRegistry::shared(), settings, clock, executor, services}};

  // Returns what `wait_until` reports, so a refresh whose `done` never runs fails the test rather
  // than hanging it.
  bool refresh() {
    bool done = false;
    lab.refresh([&] { done = true; });
    return wait_until([&] { return done; });
  }
};

}  // namespace

class InstrumentLabModelTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTheRememberedEngineOnlyWhenTheRegistryKnowsIt() {
    FakeLab known;
    QCOMPARE(known.lab->draft().model, std::string("plucked_string"));
    // The remembered engine is only used if the registry knows it; an unrelated key must not
    // affect the choice.
    known.settings.set_value(setting_key(tonvel_ui::core::settings::kInstrumentLabModel), "test_bass");
    known.settings.set_value("unrelated", 1);
    known.make();
    // Both slots take the remembered engine, while the second slot keeps its own name.
    QCOMPARE(known.lab->drafts()[0].model, std::string("test_bass"));
    QCOMPARE(known.lab->drafts()[1].name, std::string("LabInstrumentB"));
    known.settings.set_value(setting_key(tonvel_ui::core::settings::kInstrumentLabModel), "no_such_engine");
    known.make();
    QCOMPARE(known.lab->draft().model, std::string("plucked_string"));
    // Nothing compiles until asked.
    QCOMPARE(known.sessions.back()->calls.size(), std::size_t{0});
  }

  // Edits at 0, 0.2 and 0.4 s: at 0.61 s nothing has compiled, at 0.63 s exactly one compile has,
  // so each edit restarts a pause of between 0.21 and 0.23 s.
  void editsWithinThePauseCompileOnceAfterTheLast() {
    FakeLab f;
    QSignalSpy drafts(f.lab.get(), &InstrumentLabModel::draftsChanged);
    f.edit("brightness", 0.1);
    f.window.clock.advance(0.2);
    f.edit("brightness", 0.2);
    f.window.clock.advance(0.2);
    f.edit("brightness", 0.3);
    f.window.clock.advance(0.21);
    QCOMPARE(f.refresh_session().count("compile"), std::size_t{0});
    f.window.clock.advance(0.02);
    QCOMPARE(f.refresh_session().count("compile"), std::size_t{1});
    // Only the last value reaches the compile, and a refresh compiles with empty options.
    QVERIFY(f.refresh_session().compile_sources[0].find("brightness 0.3") != std::string::npos);
    QVERIFY(f.refresh_session().compile_options[0].json() == "{}");
    QCOMPARE(drafts.count(), 3);
    // An equal draft notifies nobody and compiles nothing.
    f.lab->set_draft(f.lab->draft());
    f.window.clock.advance(1);
    QCOMPARE(drafts.count(), 3);
    QCOMPARE(f.refresh_session().count("compile"), std::size_t{1});
  }

  void anEditDuringARefreshDropsItsResults() {
    FakeLab f;
    f.lab->refresh();
    QVERIFY(f.lab->busy());
    f.edit("brightness", 0.5);
    tonvel_bridge::TonvelDiagnostic problem;
    problem.code = "E0001";
    problem.message = "stale";
    // This answer belongs to the refresh the edit made stale, so its diagnostics are dropped and
    // the stale refresh just ends.
    QVERIFY(f.refresh_session().answer_compile(with_errors({problem})));
    QVERIFY(f.lab->diagnostics().empty());
    QVERIFY(!f.lab->busy());
    // The edit's own refresh brings the new results.
    f.window.clock.advance(0.22);
    QVERIFY(f.refresh_session().answer_compile(compiled()));
    QVERIFY(f.lab->compiles());
    QVERIFY(f.lab->busy());
    QCOMPARE(f.refresh_session().count("render"), std::size_t{1});
  }

  // Two refreshes in flight: the first one's stale answer ends it, and the
  // lab stays busy until the second has ended too; each `done` runs once.
  void busyLastsUntilTheLastOfOverlappingRefreshesEnds() {
    FakeLab f;
    QSignalSpy busy(f.lab.get(), &InstrumentLabModel::busyChanged);
    int first_done = 0;
    int second_done = 0;
    f.lab->refresh([&] { ++first_done; });
    f.lab->refresh([&] { ++second_done; });
    QVERIFY(f.lab->busy());
    // busyChanged fires when the first refresh starts, not again for the second, and once more
    // when both have ended; the failing refresh below adds one on and one off, making 4.
    QCOMPARE(busy.count(), 1);
    QVERIFY(f.refresh_session().answer_compile(compiled()));
    QCOMPARE(first_done, 1);
    QVERIFY(f.lab->busy());
    // The second compiles and renders; its end ends the busy state.
    QVERIFY(f.refresh_session().answer_compile(compiled()));
    QVERIFY(f.lab->busy());
    tonvel_bridge::RenderResult rendered;
    QVERIFY(f.refresh_session().answer_render(rendered));
    QCOMPARE(second_done, 1);
    QVERIFY(!f.lab->busy());
    QCOMPARE(busy.count(), 2);
    // A refresh that fails ends as well.
    f.lab->refresh();
    // A library error instead of a compile result ends the refresh too.
    QVERIFY(f.refresh_session().answer_compile(std::unexpected(tonvel_bridge::TonvelError::library("gone"))));
    QVERIFY(!f.lab->busy());
    QCOMPARE(busy.count(), 4);
  }

  void aChangedTestPitchAloneMakesTheOldRefreshStale() {
    FakeLab f;
    f.compile_ok();
    // Changing only the test pitch and calling `changed` makes the open render stale, so its
    // failed answer leaves no message.
    f.lab->set_analysis_pitch(62);
    f.lab->changed();
    tonvel_bridge::RenderResult rendered;
    rendered.ok = false;
    QVERIFY(f.refresh_session().answer_render(rendered));
    QVERIFY(!f.lab->message());
    QVERIFY(!f.lab->busy());
  }

  void failuresOfARefresh() {
    FakeLab f;
    f.lab->refresh();
    QVERIFY(f.refresh_session().answer_compile(std::unexpected(tonvel_bridge::TonvelError::library("no session"))));
    QVERIFY(!f.lab->compiles());
    // A session-level error shows its own text as the message.
    QCOMPARE(*f.lab->message(), std::string("no session"));
    // Errors in the code leave the message on screen and clear the analysis.
    QSignalSpy analysis(f.lab.get(), &InstrumentLabModel::analysisChanged);
    f.lab->refresh();
    tonvel_bridge::TonvelDiagnostic problem;
    problem.code = "E0001";
    QVERIFY(f.refresh_session().answer_compile(with_errors({problem})));
    QCOMPARE(f.lab->diagnostics().size(), std::size_t{1});
    // Code errors fill diagnostics, keep the earlier message and clear the analysis with one
    // signal.
    QCOMPARE(*f.lab->message(), std::string("no session"));
    QCOMPARE(analysis.count(), 1);
    // A render that answers ok false shows that the note was not rendered.
    f.compile_ok();
    tonvel_bridge::RenderResult rendered;
    // The render is answered with a default RenderResult, which the lab reports as not rendered
    // while still counting the code as compiling.
    QVERIFY(f.refresh_session().answer_render(rendered));
    QCOMPARE(*f.lab->message(), std::string(lab_text::kNotRendered));
    QVERIFY(!f.lab->analysis());
    QVERIFY(f.lab->compiles());
    QVERIFY(!f.lab->busy());
  }

  // The workspace went while the note rendered: the answer must not reach
  // for the folder that restoring removed.
  void aRenderAnsweringAfterTheLabWasRestored() {
    FakeLab f;
    f.compile_ok();
    QVERIFY(f.lab->scratch());
    // Restoring removes the scratch folder while the render is still open.
    f.lab->restore_document();
    QVERIFY(!f.lab->scratch());
    tonvel_bridge::RenderResult rendered;
    rendered.ok = true;
    QVERIFY(f.refresh_session().answer_render(rendered));
    // The ok answer posts one piece of work to the executor; once it runs, the lab ends busy with
    // no analysis but with a message.
    QCOMPARE(f.window.executor.run_all(), std::size_t{1});
    QVERIFY(wait_until([&] { return !f.lab->busy(); }));
    QVERIFY(!f.lab->analysis());
    QVERIFY(f.lab->message());
  }

  void aModelOfAnotherRangeClampsThePitchAndStartsAFreshDraft() {
    FakeLab f;
    f.lab->switch_slot(1);
    f.lab->set_analysis_pitch(100);
    InstrumentDraft d = f.lab->draft();
    d.preset = "Warm";
    d.values["brightness"] = 0.5;
    f.lab->set_draft(d);
    f.lab->select_model("test_bass");
    // `test_bass` spans 28 to 76, so a pitch of 100 clamps to 76.
    QCOMPARE(f.lab->analysis_pitch(), std::int64_t{76});
    // The fresh draft keeps the slot's name but drops preset, values and graph; the choice is
    // saved as the remembered engine.
    QCOMPARE(f.lab->draft().name, std::string("LabInstrumentB"));
    QVERIFY(!f.lab->draft().preset && f.lab->draft().values.empty() && !f.lab->draft().graph);
    QCOMPARE(f.settings.value(setting_key(tonvel_ui::core::settings::kInstrumentLabModel))->toString(), QString("test_bass"));
    f.lab->select_model("patch");
    // Only the `patch` engine starts its draft with a graph.
    QVERIFY(f.lab->draft().graph);
    // A name the registry does not know changes nothing, not even the setting.
    f.lab->select_model("no_such_engine");
    QCOMPARE(f.lab->draft().model, std::string("patch"));
    QCOMPARE(f.settings.value(setting_key(tonvel_ui::core::settings::kInstrumentLabModel))->toString(), QString("patch"));
    // A pitch set below the range renders the range's lowest note.
    f.lab->select_model("test_bass");
    f.lab->set_analysis_pitch(20);
    f.lab->refresh();
    // A pitch of 20 stays stored as 20, but the compiled source plays `E1`, note 28, the bottom of
    // `test_bass`.
    QVERIFY(f.refresh_session().compile_sources.back().find("play E1 ") != std::string::npos);
    QCOMPARE(f.lab->analysis_pitch(), std::int64_t{20});
  }

  void theTwoSlots() {
    FakeLab f;
    f.edit("brightness", 0.25);
    f.window.clock.advance(1);
    const std::size_t compiles = f.refresh_session().count("compile");
    // Copying into the other slot keeps that slot's name and does not recompile.
    f.lab->copy_active_to_other();
    QCOMPARE(f.lab->drafts()[1].name, std::string("LabInstrumentB"));
    QCOMPARE(f.lab->drafts()[1].values.at("brightness"), 0.25);
    f.window.clock.advance(1);
    QCOMPARE(f.refresh_session().count("compile"), compiles);
    QSignalSpy active(f.lab.get(), &InstrumentLabModel::activeChanged);
    f.lab->switch_slot(0);
    // Slot 0 is already active, and 2 and -1 are out of range, so none of these emit
    // activeChanged.
    f.lab->switch_slot(2);
    f.lab->switch_slot(-1);
    QCOMPARE(active.count(), 0);
    f.lab->switch_slot(1);
    QCOMPARE(f.lab->active(), 1);
    f.window.clock.advance(0.22);
    // Switching to slot 1 recompiles once after the pause.
    QCOMPARE(f.refresh_session().count("compile"), compiles + 1);
  }

  void aKeyReleasedBeforeTheLoadNeverSounds() {
    FakeLab f;
    f.compile_ok();
    f.lab->note_on(60);
    // Before the live load, a press is noted with voice 0 and plays nothing; releasing it removes
    // the entry, so the load has nothing to start.
    QCOMPARE(f.lab->sounding().at(60), std::uint64_t{0});
    f.lab->note_off(60);
    QVERIFY(f.lab->sounding().empty());
    f.go_live();
    QVERIFY(!f.engine().called("on "));
    QVERIFY(f.lab->sounding().empty());
    // Once live, a press sounds at once on track 0, and a held key does not
    // start a second voice.
    f.lab->note_on(64);
    f.lab->note_on(64);
    // The engine log reads track, pitch and velocity: track 0, note 64, the default velocity 0.8;
    // voice 100 is what the fake engine hands out.
    QCOMPARE(f.engine().calls.back(), std::string("on 0 64.000000 0.800000"));
    QCOMPARE(f.lab->sounding().at(64), std::uint64_t{100});
    // The second press of a held key neither starts a voice nor recompiles the live program.
    QCOMPARE(f.live_session().count("compile"), std::size_t{1});
    f.lab->note_off(64);
    QCOMPARE(f.engine().calls.back(), std::string("off 0 100"));
  }

  void theLiveLoadBorrowsTheEngineFromTheDocument() {
    FakeLab f;
    QVERIFY(compile_with(f.window, compiled(), true));
    QVERIFY(f.window.model.transport().loaded_revision() != -1);
    f.compile_ok();
    f.window.audio.running = false;
    const int starts = f.window.audio.ensure_calls;
    f.lab->note_on(60);
    f.go_live();
    // The live load unloads the document's transport (revision -1) and starts the stopped audio
    // once.
    QCOMPARE(f.window.model.transport().loaded_revision(), std::int64_t{-1});
    QCOMPARE(f.window.audio.ensure_calls, starts + 1);
    QVERIFY(f.lab->took_engine());
    // The device switched off: the program loads and notes go, no output.
    FakeLab off;
    off.window.audio.enabled = false;
    off.compile_ok();
    off.lab->note_on(60);
    off.go_live();
    // With output disabled, audio is never started, yet the note is still tracked with a voice.
    QCOMPARE(off.window.audio.ensure_calls, 0);
    QCOMPARE(off.lab->sounding().at(60), std::uint64_t{100});
  }

  void aLoadLandingAfterTheLabHasGoneStillReachesTheDocument() {
    FakeLab f;
    QVERIFY(compile_with(f.window, compiled(), true));
    f.compile_ok();
    f.lab->note_on(60);
    FakeCompiler& live = f.live_session();
    const std::shared_ptr<bool> gone = live.gone;
    QVERIFY(live.answer_compile(compiled()));
    // The lab goes between the live compile and the load; the session survives until the load
    // answers.
    f.lab.reset();
    QVERIFY(!*gone);
    QVERIFY(f.window.model.transport().loaded_revision() != -1);
    QVERIFY(live.answer_load());
    // The late load still unloads the document's transport, but no note is played.
    QCOMPARE(f.window.model.transport().loaded_revision(), std::int64_t{-1});
    QVERIFY(!f.engine().called("on "));
    // The session goes once its load has answered.
    QVERIFY(wait_until([&] { return *gone; }));
  }

  void liveFailures() {
    FakeLab f;
    f.lab->note_on(60);
    // Pressing before anything compiles gives kDoesNotCompile and sounds nothing.
    QCOMPARE(*f.lab->message(), std::string(lab_text::kDoesNotCompile));
    QVERIFY(f.lab->sounding().empty());
    f.compile_ok();
    f.lab->note_on(60);
    QVERIFY(f.live_session().answer_compile(compiled()));
    QVERIFY(f.live_session().load_failure("no engine"));
    QCOMPARE(*f.lab->message(), std::string("no engine"));
    QVERIFY(f.lab->sounding().empty());
    // Another window holds the engine and this document does not compile.
    FakeLab g;
    TestWindow other(g.window);
    // Another window's transport holds the engine of the shared audio service.
    g.window.audio.lender().borrow(other.model.transport());
    g.compile_ok();
    g.lab->note_on(60);
    // The document's own compile answers with errors; the message is kEngineTaken and the live
    // session never compiles.
    QVERIFY(g.window.compiler->answer_compile(with_errors({})));
    QCOMPARE(*g.lab->message(), std::string(lab_text::kEngineTaken));
    QVERIFY(g.lab->sounding().empty());
    QCOMPARE(g.live_session().count("compile"), std::size_t{0});
  }

  void theScaleStartsWhereTheOctaveFits() {
    // Piano at pitch 100 starts at 96, since 96+12 is 108, the top of its range; the narrow engine
    // at 60 starts at 40, the bottom of its range.
    for (auto [model, pitch, base] : {std::tuple{"test_piano", 100, 96}, {"test_narrow", 60, 40}}) {
      FakeLab f;
      f.lab->select_model(model);
      f.lab->set_analysis_pitch(pitch);
      f.compile_ok();
      f.lab->play_scale();
      f.go_live();
      const auto on = [](int p) { return "on 0 " + std::to_string(float(p)) + " 0.800000"; };
      QCOMPARE(f.engine().calls.back(), on(base));
      f.window.clock.advance(0.26);
      // Each step sounds for 0.26 s and the next starts 0.3 s after the last.
      QCOMPARE(f.engine().calls.back(), std::string("off 0 100"));
      f.window.clock.advance(0.04);
      QCOMPARE(f.engine().calls.back(), on(base + 2));
      f.window.clock.advance(3);
      QCOMPARE(f.engine().calls.back(), std::string("off 0 107"));
      // Eight notes take voices 100 to 107; the last is an octave above the first.
      QCOMPARE(f.engine().calls[f.engine().calls.size() - 2], on(base + 12));
      QVERIFY(f.lab->sounding().empty());
    }
  }

  void aLabGoingMidScaleEndsItsNote() {
    FakeLab f;
    f.compile_ok();
    f.lab->play_scale();
    f.go_live();
    f.lab.reset();
    // Resetting the lab mid-scale sends the off for the sounding voice, and later clock time plays
    // no further steps.
    QCOMPARE(f.engine().calls.back(), std::string("off 0 100"));
    f.window.clock.advance(5);
    QCOMPARE(f.engine().calls.back(), std::string("off 0 100"));
  }

  // The window keeps the lab of the visit under way: asked again within the
  // visit it is the same lab; a reset ends its notes, gives the engine back
  // and removes its scratch folder at once, and the lab itself goes once
  // the event loop runs (after the views over it). The next visit starts
  // from fresh drafts of the remembered engine.
  void theWorkspaceKeepsOneLabPerVisit() {
    FakeLab f;
    f.lab.reset();
    const std::size_t first_session = f.sessions.size();
    // The factory builds each visit's lab over the same window services, so its sessions keep
    // appending to `f.sessions`, counted from `first_session`.
    InstrumentLabWorkspace labs([&f](const LabRegistry& registry) {
      return std::make_unique<InstrumentLabModel>(
          InstrumentLabModel::Services{f.window.model, registry, f.settings, f.window.clock, f.window.executor, f.services});
    });
    QVERIFY(labs.lab() == nullptr);
    labs.reset();
    InstrumentLabModel& first = labs.start(f.registry);
    QCOMPARE(labs.lab(), &first);
    // Within a visit, `start` returns the existing lab.
    QCOMPARE(&labs.start(f.registry), &first);
    const std::vector<InstrumentDraft> fresh = first.drafts();

    first.select_model("test_bass");
    first.switch_slot(1);
    first.refresh();
    QVERIFY(f.sessions.at(first_session)->answer_compile(compiled()));
    QVERIFY(first.scratch());
    const std::filesystem::path scratch = *first.scratch();
    first.note_on(40);
    QVERIFY(f.sessions.at(first_session + 1)->answer_compile(compiled()));
    QVERIFY(f.sessions.at(first_session + 1)->answer_load());
    QVERIFY(first.took_engine());

    const QPointer<InstrumentLabModel> ended(&first);
    // The reset ends notes, returns the engine and deletes the scratch folder at once, but the
    // object lives on until deferred deletes run.
    labs.reset();
    QVERIFY(labs.lab() == nullptr);
    QVERIFY(ended);
    QVERIFY(ended->sounding().empty());
    QVERIFY(!ended->took_engine());
    QVERIFY(f.engine().called("all off"));
    QVERIFY(!std::filesystem::exists(scratch));
    // Running deferred deletes by hand stands in for the event loop, after which the QPointer
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ended);

    InstrumentLabModel& second = labs.start(f.registry);
    QCOMPARE(second.active(), 0);
    // The next visit begins in slot 0 with both drafts on the remembered `test_bass`, no analysis
    // and no notes.
    QCOMPARE(second.draft().model, std::string("test_bass"));
    QCOMPARE(second.drafts().size(), fresh.size());
    QCOMPARE(second.drafts()[1].name, fresh[1].name);
    QCOMPARE(second.drafts()[1].model, std::string("test_bass"));
    QVERIFY(!second.analysis());
    QVERIFY(second.sounding().empty());
  }

  void restoringTheDocument() {
    FakeLab f;
    QVERIFY(compile_with(f.window, compiled(), true));
    f.compile_ok();
    f.lab->note_on(60);
    f.go_live();
    const std::size_t document_compiles = f.window.compiler->count("compile");
    f.lab->restore_document();
    QVERIFY(!f.lab->took_engine());
    QVERIFY(f.lab->sounding().empty());
    QVERIFY(f.engine().called("all off"));
    // Restoring recompiles the document once and gives the engine back to the window's transport.
    QCOMPARE(f.window.compiler->count("compile"), document_compiles + 1);
    // The window's transport holds the engine again.
    QCOMPARE(f.window.audio.lender().holder(), &f.window.model.transport());
    // A document that never compiled has nothing to load back.
    FakeLab fresh;
    // A transport that never compiled already holds the engine here.
    fresh.window.audio.lender().borrow(fresh.window.model.transport());
    fresh.compile_ok();
    fresh.lab->note_on(60);
    fresh.go_live();
    QVERIFY(fresh.lab->took_engine());
    fresh.lab->restore_document();
    // With nothing compiled there is nothing to reload, yet the transport owns the engine again.
    QCOMPARE(fresh.window.compiler->count("compile"), std::size_t{0});
    QVERIFY(fresh.window.model.transport().owns_engine());
  }

  void insertingIntoTheMainSource() {
    FakeLab f;
    const std::string main = f.window.project().main_path();
    const std::string before = *f.window.project().text(main);
    f.lab->insert_into_composition();
    const std::string after = *f.window.project().text(main);
    QVERIFY(after.find("instrument LabInstrument {") != std::string::npos);
    // The definition goes in before the composition and makes an undo step named Insert
    // Instrument.
    QVERIFY(after.find("instrument LabInstrument {") < after.find("\ncomposition"));
    QCOMPARE(QString::fromStdString(*f.lab->message()),
             QString::fromStdString("Inserted LabInstrument into " + std::filesystem::path(main).filename().string() +
                                    ". Use it with: instrument part: LabInstrument { … }"));
    QCOMPARE(f.window.undo.undo_action_name(), QString("Insert Instrument"));
    f.lab->insert_into_composition();
    // A second insert is refused with already_defined and leaves the text as it was.
    QCOMPARE(*f.lab->message(), lab_text::already_defined("LabInstrument"));
    QCOMPARE(*f.window.project().text(main), after);
    f.window.undo.undo();
    QCOMPARE(*f.window.project().text(main), before);
  }

  void savingIntoTheProjectOrAFile() {
    FakeLab lone(TonvelDocument(std::string(templates::kStarter), false));
    // A lone file cannot save into a project, and refusing sets no message.
    QVERIFY(!lone.lab->save_into_project());
    QVERIFY(!lone.lab->message());
    FakeLab project(TonvelDocument(std::string(templates::kStarter), true));
    QVERIFY(project.lab->save_into_project());
    // A package saves the draft under `instruments/`, named after the instrument.
    QCOMPARE(*project.lab->message(), lab_text::saved_in_project("instruments/LabInstrument.tonvelinstrument"));
    const auto path = project.temp.path() / "lute.tonvelinstrument";
    project.lab->save_to(path);
    QCOMPARE(*project.lab->message(), std::string("Saved lute.tonvelinstrument."));
    project.lab->save_to(project.temp.path() / "missing" / "x.tonvelinstrument");
    // A path whose folder is missing gives a message that does not start with Saved.
    QVERIFY(project.lab->message()->rfind("Saved", 0) != 0);
  }

  void openingFilesThatCannotBeRead() {
    FakeLab f;
    const InstrumentDraft before = f.lab->draft();
    auto write = [&](const std::string& name, const std::string& text) {
      const auto path = f.temp.path() / name;
      tonvel_project::testing::write_file(path, text);
      return path;
    };
    f.lab->open(write("none.tonvelinstrument", "// no definition here\n"));
    QCOMPARE(*f.lab->message(), std::string(lab_text::kNoDefinition));
    // A byte that is not valid UTF-8 is reported as such before any compile.
    f.lab->open(write("latin1.tonvelinstrument", "instrument Lute { model: \xe9 }\n"));
    QVERIFY(f.lab->message()->find("UTF-8") != std::string::npos);
    f.lab->open(write("bad.tonvelinstrument", "instrument Lute { model: nothing }\n"));
    FakeCompiler& session = *f.sessions.back();
    const std::shared_ptr<bool> gone = session.gone;
    // A file that gets past reading is checked in a session of its own, compiled with the
    // composition option set to Probe.
    QCOMPARE(session.compile_options.back().composition, std::optional<std::string>("Probe"));
    tonvel_bridge::TonvelDiagnostic problem;
    problem.code = "E0404";
    problem.message = "no engine named nothing";
    QVERIFY(session.answer_compile(with_errors({problem})));
    // The first diagnostic is shown as code, colon, message.
    QCOMPARE(*f.lab->message(), std::string("E0404: no engine named nothing"));
    f.lab->open(f.temp.path() / "bad.tonvelinstrument");
    QVERIFY(f.sessions.back()->answer_compile(with_errors({})));
    // Errors with no diagnostics fall back to kDefinitionDoesNotCompile; no failed open changes
    // the draft.
    QCOMPARE(*f.lab->message(), std::string(lab_text::kDefinitionDoesNotCompile));
    QCOMPARE(f.lab->draft(), before);
    // Each file's session goes once it has answered.
    QVERIFY(wait_until([&] { return *gone; }));
  }

  // The library's sessions end to end: a refresh renders and measures a
  // note, an instrument saved to a file opens as the same draft, and
  // restoring the document removes the private scratch folder.
  void refreshSaveAndOpenThroughTheLibrary() {
    BridgeLab b;
    b.lab.set_velocity(0.6);
    QVERIFY(b.refresh());
    QVERIFY(b.lab.compiles());
    QVERIFY(!b.lab.busy());
    QVERIFY(b.lab.analysis());
    // The analysis reports note 60 at the set velocity 0.6, with a peak above -60 dB.
    QCOMPARE(b.lab.analysis()->midi, std::int64_t{60});
    QCOMPARE(b.lab.analysis()->velocity, 0.6);
    QVERIFY(b.lab.analysis()->peak_db > -60);
    QVERIFY(b.lab.scratch());
    struct stat info {};
    QCOMPARE(::stat(b.lab.scratch()->c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits: the scratch folder is readable by its
    // owner alone.
    QCOMPARE(info.st_mode & 0777, 0700u);

    InstrumentDraft d = b.lab.draft();
    d.name = "my lute!";
    d.values["brightness"] = 0.3;
    b.lab.set_draft(d);
    const auto path = b.temp.path() / "lute.tonvelinstrument";
    b.lab.save_to(path);
    b.lab.switch_slot(1);
    bool opened = false;
    // Opened into slot 1, the file loads asynchronously, so the test waits for the callback.
    b.lab.open(path, [&] { opened = true; });
    QVERIFY(wait_until([&] { return opened; }));
    QCOMPARE(*b.lab.message(), std::string("Opened lute.tonvelinstrument."));
    // The saved name `my lute!` reads back as `Mylute`, while the value and engine survive the
    // round trip.
    QCOMPARE(b.lab.draft().name, std::string("Mylute"));
    QVERIFY(std::abs(b.lab.draft().values.at("brightness") - 0.3) < 1e-9);
    QCOMPARE(b.lab.draft().model, std::string("plucked_string"));

    const auto scratch = *b.lab.scratch();
    b.lab.restore_document();
    QVERIFY(!std::filesystem::exists(scratch));
  }

  // The graph read back is paired with the text it came from: a new text
  // that reads back as the same graph is still announced, so the patch
  // editor learns that the diagram stands for the draft again.
  void aPatchRefreshAnnouncesANewTextOfTheSameGraph() {
    FakeLab f;
    f.lab->select_model("patch");
    const std::string program =
        R"({"tracks": [{"instrument": {"model": "patch", "patch": {"nodes": [{"name": "osc", "kind": "saw", )"
        R"("rate": "audio", "inputs": {"freq": {"from": "note", "value": "freq"}}}], "output": 0}}}]})";
    const auto refresh_with_program = [&] {
      // Advancing by exactly the refresh delay fires the pending refresh, which then gets a
      // compile and the program's JSON.
      f.window.clock.advance(tonvel_ui::core::kLabRefreshDelaySec);
      QVERIFY(f.refresh_session().answer_compile(compiled()));
      QVERIFY(f.refresh_session().answer_json(program));
    };
    refresh_with_program();
    QVERIFY(f.lab->patch());
    const tonvel_ui::core::PatchGraph graph = *f.lab->patch();
    QCOMPARE(f.lab->patch_graph_text(), f.lab->draft().graph);

    QSignalSpy patch(f.lab.get(), &InstrumentLabModel::patchChanged);
    InstrumentDraft d = f.lab->draft();
    // An appended newline changes the text but reads back as the same graph.
    d.graph = *d.graph + "\n";
    f.lab->set_draft(d);
    refresh_with_program();
    QVERIFY(f.lab->patch() == graph);
    QCOMPARE(f.lab->patch_graph_text(), d.graph);
    // The new text alone raises patchChanged once.
    QCOMPARE(patch.count(), 1);
    // The same graph from the same text again is no news.
    f.lab->changed();
    refresh_with_program();
    QCOMPARE(patch.count(), 1);
  }

  void aPatchRefreshReadsTheGraphBack() {
    BridgeLab b;
    b.lab.select_model("patch");
    QVERIFY(b.refresh());
    QVERIFY(b.lab.compiles());
    QVERIFY(b.lab.patch());
    QCOMPARE(b.lab.patch_graph_text(), b.lab.draft().graph);
    QVERIFY(b.lab.theoretical_adsr());
    // The library patch also yields a theoretical envelope, whose sustain is 0.6.
    QCOMPARE(b.lab.theoretical_adsr()->sustain, 0.6);
  }
};

TONVEL_QT_TEST(InstrumentLabModelTest)
#include "instrument_lab_model_test.moc"

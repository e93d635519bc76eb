/*
 * Tests a document model's compile cycle against a fake compiler that answers each compile or load
 * only when the test says so, with a manual clock for the typing and studio delays. Each case
 * edits the project or studio, advances the clock or starts a compile by hand, answers the fake,
 * then reads the cycle's run state, revisions, timeline and diagnostics. A compile with errors, a
 * thrown compile or a failed load is checked to keep the last good timeline and statistics while
 * the run state turns failed.
 */
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;
using tonvel_bridge::DiagnosticSeverity;
using tonvel_bridge::TonvelDiagnostic;

namespace {

// Builds a diagnostic with a one-byte span from start; all other fields keep their defaults.
TonvelDiagnostic diagnostic(DiagnosticSeverity severity, std::string file, std::int64_t start) {
  TonvelDiagnostic d;
  d.severity = severity;
  d.file = std::move(file);
  d.start = start;
  d.end = start + 1;
  return d;
}

}  // namespace

class CompileCycleTest : public QObject {
  Q_OBJECT

 private slots:
  void typingCompilesOnceAfterThePause() {
    TestWindow w;
    QSignalSpy states(&w.cycle(), &CompileCycle::runStateChanged);
    // Each edit below appends a space to the starter's main text, so every set_text is a real
    // change.
    std::string text = *w.project().text("src/main.tonvel");
    // A character every 0.2 s for 2 s: no compile starts while typing.
    for (int i = 0; i < 10; ++i) {
      text += " ";
      w.model.sources().set_text(text, "src/main.tonvel");
      w.clock.advance(0.2);
      QCOMPARE(states.count(), 0);
    }
    // The compile fires only after the pause that follows the last edit: 0.2 + 0.07 = 0.27 s after
    // it nothing has started, 0.01 s more starts it, so the typing delay lies above 0.27 and at
    // most 0.28 s.
    w.clock.advance(0.07);
    QCOMPARE(w.compiler->count("compile"), std::size_t{0});
    w.clock.advance(0.01);
    QCOMPARE(w.compiler->count("compile"), std::size_t{1});
    QVERIFY(w.cycle().run_state() == RunState::compiling());
    // Once the compile has started, nothing is pending any more.
    QVERIFY(!w.cycle().compile_pending());
    QVERIFY(w.compiler->answer_compile(compiled()));
    QVERIFY(w.cycle().run_state() == RunState::ready());
    QCOMPARE(w.cycle().compiled_revision(), w.project().revision());
    QVERIFY(!w.cycle().is_stale());
    QCOMPARE(w.cycle().title(), std::string("Untitled"));
    QVERIFY(w.cycle().last_compile_succeeded());
  }

  void aCompileSendsTheRootOnceThenOverlaysThenTheMainSource() {
    TestWindow w;
    // With a project path the compiler's root is the package folder itself.
    w.project().set_file_url(std::filesystem::path("/songs/Song.tonvelproject"));
    QVERIFY(w.model.sources().add_source("verse"));
    QVERIFY(compile_with(w));
    // The root first, then an overlay for each source other than the main one, then the compile of
    // the main path.
    QCOMPARE(w.compiler->calls, (std::vector<std::string>{"root /songs/Song.tonvelproject",
                                                          "overlay src/verse.tonvel", "compile src/main.tonvel"}));
    // The root goes again only after the file moved (a Save As).
    w.compiler->calls.clear();
    QVERIFY(compile_with(w));
    // An unchanged path sends no root, so the overlays come first.
    QCOMPARE(w.compiler->calls.front(), std::string("overlay src/verse.tonvel"));
    w.project().set_file_url(std::filesystem::path("/songs/Renamed.tonvelproject"));
    w.compiler->calls.clear();
    QVERIFY(compile_with(w));
    QCOMPARE(w.compiler->calls.front(), std::string("root /songs/Renamed.tonvelproject"));
  }

  void overridesGoWithACompileOnlyOnceTheStudioHasEdits() {
    TestWindow w;
    QVERIFY(compile_with(w));
    // A studio with no edits sends no overrides.
    QVERIFY(!w.compiler->compile_options.back().overrides_json);
    w.model.studio_edits().set_gain(StripID{StripKind::track, 0}, -3);
    QVERIFY(compile_with(w));
    const auto& json = w.compiler->compile_options.back().overrides_json;
    QVERIFY(json.has_value());
    // The edited track appears in the overrides under its quoted name.
    QVERIFY(json->find("\"piano\"") != std::string::npos);
  }

  void anEditDuringACompileDropsItsResultAndAnotherCompileFollows() {
    TestWindow w;
    std::optional<bool> ok;
    // A compile started by hand rather than by the clock; the callback tells whether its result
    // was kept.
    w.cycle().compile(false, [&](bool result) { ok = result; });
    // Adding a source schedules no compile of its own.
    QVERIFY(w.model.sources().add_source("verse"));
    QVERIFY(!w.cycle().compile_pending());
    QVERIFY(w.compiler->answer_compile(compiled()));
    // The source added after the compile began makes that result out of date: the callback gets
    // false, no timeline is stored and the cycle still shows compiling.
    QCOMPARE(ok, std::optional<bool>(false));
    QVERIFY(!w.cycle().timeline());
    QVERIFY(w.cycle().run_state() == RunState::compiling());
    // The dropped result asked for the compile that brings the state back.
    QVERIFY(w.cycle().compile_pending());
    // The follow-up compile waits the studio delay, not the typing delay.
    w.clock.advance(CompileCycle::kStudioDelay);
    QVERIFY(w.compiler->answer_compile(compiled()));
    QVERIFY(w.cycle().run_state() == RunState::ready());
    QCOMPARE(w.cycle().compiled_revision(), w.project().revision());
  }

  void errorsKeepTheLastTimelineAndAreSortedUnderTheMainPath() {
    // A single-file document at /music/song.tonvel: the root sent is the file's folder and the
    // compile names the file itself.
    TestWindow w(TonvelDocument(std::string(templates::kStarter), false));
    w.project().set_file_url(std::filesystem::path("/music/song.tonvel"));
    QVERIFY(compile_with(w));
    QCOMPARE(w.compiler->calls.front(), std::string("root /music"));
    QCOMPARE(w.compiler->calls.back(), std::string("compile song.tonvel"));
    // Revision and timeline of the last good compile, compared after the failed one.
    const std::int64_t good = w.cycle().compiled_revision();
    const auto timeline = w.cycle().timeline();
    w.model.sources().set_text("broken\n", "src/main.tonvel");
    using S = DiagnosticSeverity;
    // The compiler reports the main file as song.tonvel; the cycle files those diagnostics under
    // src/main.tonvel.
    QVERIFY(!compile_with(w, with_errors({diagnostic(S::Warning, "song.tonvel", 1), diagnostic(S::Error, "src/c.tonvel", 0),
                                          diagnostic(S::Hint, "song.tonvel", 0), diagnostic(S::Error, "song.tonvel", 9),
                                          diagnostic(S::Error, "src/b.tonvel", 5), diagnostic(S::Error, "song.tonvel", 2)})));
    QVERIFY(w.cycle().run_state() == RunState::failed());
    QCOMPARE(w.cycle().compiled_revision(), good);
    QVERIFY(w.cycle().timeline() == timeline);
    QVERIFY(w.cycle().is_stale());
    // Errors in the source are a failed compile, not an error message, so last_error stays empty.
    QVERIFY(!w.cycle().last_error());
    // The expected order matches sorting by file path, then by severity from error to hint, then
    // by start: b:5, c:0, the main file's errors at 2 and 9, its warning at 1, its hint at 0.
    std::vector<std::string> order;
    for (const auto& d : w.cycle().diagnostics()) order.push_back(d.file + ":" + std::to_string(d.start));
    QCOMPARE(order, (std::vector<std::string>{"src/b.tonvel:5", "src/c.tonvel:0", "src/main.tonvel:2",
                                              "src/main.tonvel:9", "src/main.tonvel:1", "src/main.tonvel:0"}));
  }

  void aThrownCompileKeepsTheResultsAndReportsItsMessage() {
    TestWindow w;
    QVERIFY(compile_with(w));
    // Statistics of the good compile, compared after the thrown one.
    const auto stats = w.cycle().stats();
    w.model.sources().set_text("x\n", "src/main.tonvel");
    // A library error in place of a compile result.
    QVERIFY(!compile_with(w, std::unexpected(tonvel_bridge::TonvelError::library("The library failed."))));
    QCOMPARE(w.cycle().last_error(), std::optional<std::string>("The library failed."));
    QVERIFY(w.cycle().run_state() == RunState::failed());
    QVERIFY(w.cycle().stats() == stats);
    QVERIFY(w.cycle().timeline().has_value());
    // The next stored result clears the message.
    QVERIFY(compile_with(w));
    QVERIFY(!w.cycle().last_error());
  }

  void aFailedLoadAfterACompileKeepsTheResultsAndReportsTheError() {
    TestWindow w;
    std::optional<bool> ok;
    // Passing true asks for a load after the compile, so the callback stays unset until the load
    // has answered.
    w.cycle().compile(true, [&](bool result) { ok = result; });
    QVERIFY(w.compiler->answer_compile(compiled()));
    QVERIFY(!ok);
    QVERIFY(w.compiler->load_failure("The program could not be prepared."));
    QCOMPARE(ok, std::optional<bool>(false));
    QVERIFY(w.cycle().timeline().has_value());
    QCOMPARE(w.cycle().compiled_revision(), w.project().revision());
    QCOMPARE(w.cycle().last_error(), std::optional<std::string>("The program could not be prepared."));
    QVERIFY(w.cycle().run_state() == RunState::failed());
    QVERIFY(!w.cycle().last_compile_succeeded());
    // The failed load still made this window the owner; no preview follows.
    QCOMPARE(w.audio.lender().window(), &w.model);
    // A loaded revision of -1: the failed load left the transport with nothing loaded.
    QCOMPARE(w.model.transport().loaded_revision(), std::int64_t{-1});
    QVERIFY(!w.compiler->count("render"));
  }

  void aScheduledCompileWhilePlayingLoadsOnlyWithLiveReload() {
    TestWindow w;
    bool played = false;
    // Play compiles and loads first; its callback runs only after both answers.
    w.model.transport().play([&] { played = true; });
    QVERIFY(w.compiler->answer_compile(compiled()));
    QVERIFY(w.compiler->answer_load());
    QVERIFY(played);
    // One pass without and one with live reload, each with its own text so each pass is a new
    // edit.
    for (bool live : {false, true}) {
      w.cycle().set_live_reload(live);
      w.model.sources().set_text(live ? "b\n" : "a\n", "src/main.tonvel");
      w.clock.advance(CompileCycle::kTypingDelay);
      QVERIFY(w.compiler->answer_compile(compiled()));
      // Without live reload a compile while playing asks for no load; with it one load waits, and
      // the run state stays playing either way.
      QCOMPARE(w.compiler->loads.size(), std::size_t{live ? 1u : 0u});
      QVERIFY(w.cycle().run_state() == RunState::playing());
    }
    // Answering that load brings the transport to the project's current revision.
    QVERIFY(w.compiler->answer_load());
    QCOMPARE(w.model.transport().loaded_revision(), w.project().revision());
  }

  void aCompileDuringARenderLeavesTheRenderShowing() {
    TestWindow w;
    QVERIFY(compile_with(w));
    // The render puts the cycle into the Rendering state, and a compile finishing meanwhile does
    // not replace it.
    w.model.preview_export().render(tonvel_bridge::RenderOptions("/tmp/x.wav"), nullptr, [](auto) {});
    QVERIFY(w.cycle().run_state().is(RunState::Kind::Rendering));
    QVERIFY(compile_with(w));
    QVERIFY(w.cycle().run_state().is(RunState::Kind::Rendering));
  }
};

TONVEL_QT_TEST(CompileCycleTest)
#include "compile_cycle_test.moc"

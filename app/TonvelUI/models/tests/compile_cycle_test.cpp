#include <QSignalSpy>
#include <QTest>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

const std::string kBroken = "composition \"x\" {\n    instrument a: GrandPiano {\n        play Q9 duration 1/4\n    }\n}\n";

}  // namespace

class CompileCycleTest : public QObject {
  Q_OBJECT

 private slots:
  void typingCompilesOnceAfterThePause() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    QSignalSpy states(&model, &DocumentModel::runStateChanged);
    std::string text = *model.text("src/main.tonvel");
    // A character every 0.2 s for 2 s: no compile starts while typing.
    for (int i = 0; i < 10; ++i) {
      text += " ";
      model.set_text(text, "src/main.tonvel");
      clock.advance(0.2);
      QCOMPARE(states.count(), 0);
    }
    clock.advance(0.07);
    QCOMPARE(states.count(), 0);
    clock.advance(0.01);
    QVERIFY(model.run_state() == RunState::compiling());
    QVERIFY(!model.compile_pending());
    QVERIFY(wait_until([&] { return model.run_state() == RunState::ready(); }));
    QCOMPARE(model.compiled_revision(), model.revision());
    QVERIFY(model.timeline().has_value());
    QCOMPARE(model.title(), std::string("Untitled"));
    QVERIFY(model.timeline()->tracks.size() == 2);
    QVERIFY(model.stats().events > 0);
    QVERIFY(model.last_compile_succeeded());
    QVERIFY(!model.is_stale());
  }

  void anEditDuringACompileDropsItsResultAndAnotherCompileFollows() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    bool answered = false;
    bool ok = true;
    model.compile(false, [&](bool result) {
      answered = true;
      ok = result;
    });
    // Adding a source schedules no compile of its own.
    model.add_source("verse");
    QVERIFY(!model.compile_pending());
    QVERIFY(wait_until([&] { return answered; }));
    QVERIFY(!ok);
    QVERIFY(!model.timeline());
    QVERIFY(model.run_state() == RunState::compiling());
    // The dropped result asked for the compile that brings the state back.
    QVERIFY(model.compile_pending());
    clock.advance(DocumentModel::kStudioDelay);
    QVERIFY(wait_until([&] { return model.run_state() == RunState::ready(); }));
    QCOMPARE(model.compiled_revision(), model.revision());
  }

  void errorsKeepTheLastTimelineAndAreSortedUnderTheMainPath() {
    TonvelDocument single(std::string(tonvel_ui::models::templates::kStarter), false);
    FakeAudio audio;
    ManualScheduler clock;
    DocumentModel model(single, audio, clock);
    model.set_file_url(std::filesystem::path("/tmp/song.tonvel"));
    QVERIFY(compile_and_wait(model));
    const std::int64_t good = model.compiled_revision();
    const auto timeline = model.timeline();
    model.set_text(kBroken, "src/main.tonvel");
    QVERIFY(!compile_and_wait(model));
    QVERIFY(model.run_state() == RunState::failed());
    QCOMPARE(model.compiled_revision(), good);
    QVERIFY(model.timeline() == timeline);
    QVERIFY(model.is_stale());
    QVERIFY(!model.last_error());
    QVERIFY(!model.diagnostics().empty());
    for (std::size_t i = 0; i < model.diagnostics().size(); ++i) {
      const auto& d = model.diagnostics()[i];
      QVERIFY2(d.file != "song.tonvel", d.file.c_str());
      if (i > 0) QVERIFY(model.diagnostics()[i - 1].severity <= d.severity);
    }
    QCOMPARE(model.diagnostics().front().file, std::string("src/main.tonvel"));
  }

  void aFailedLoadAfterACompileKeepsTheResultsAndReportsTheError() {
    TestWindow window;
    auto& [doc, audio, clock, model] = window;
    audio.load_failure = "The program could not be prepared.";
    QVERIFY(!compile_and_wait(model, true));
    QVERIFY(model.timeline().has_value());
    QCOMPARE(model.compiled_revision(), model.revision());
    QCOMPARE(model.last_error(), std::optional<std::string>("The program could not be prepared."));
    QVERIFY(model.run_state() == RunState::failed());
    QVERIFY(!model.last_compile_succeeded());
    // The failed load still made this window the owner.
    QCOMPARE(audio.owner(), &model);
    QCOMPARE(model.loaded_revision(), std::int64_t{-1});
  }
};

TONVEL_QT_TEST(CompileCycleTest)
#include "compile_cycle_test.moc"

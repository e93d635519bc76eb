/*
 * Tests DocRunner, which handles a manual's code blocks by their tag. Run compiles a block and
 * records a summary per block index. Listen also renders the block, decodes it on an executor,
 * measures it and plays it. Open writes a block to a named file for the window's opener, and
 * cleanUp removes the render folder. RunnerWindow wires the runner to fake audio, a manual clock
 * and executor and fake window services, and finish drives the executor until no block is busy.
 */
#include <QSignalSpy>
#include <QCoreApplication>
#include <QTest>
#include <clocale>
#include <filesystem>
#include <regex>
#include <set>

#include "tonvel_ui/testing/fake_window_services.hpp"
#include "tonvel_ui/testing/manual_executor.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"

using tonvel_ui::models::DocRunner;
using tonvel_ui::models::ManualExecutor;
using tonvel_ui::models::ManualScheduler;
using tonvel_ui::models::testing::FakeAudio;
using tonvel_ui::models::testing::FakeWindowServices;
using tonvel_ui::models::testing::wait_until;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::read_file;
using tonvel_project::testing::write_file;
using tonvel_ui::core::DocCodeTag;
using Kind = tonvel_ui::core::DocCodeTag::Kind;

namespace {

// A short piece, so that renders under the sanitizers stay quick, and a
// much longer one to tell the two renders apart.
const std::string kShortPiece =
    "import std.instruments\n\ncomposition \"Short\" {\n    instrument a: GrandPiano {\n"
    "        play C4 duration 1/16\n    }\n}\n";
// A single note of duration 8, against the short piece's 1/16, so a render's duration shows which
// of the two pieces it came from.
const std::string kLongPiece =
    "import std.instruments\n\ncomposition \"Long\" {\n    instrument a: GrandPiano {\n"
    "        play C4 duration 8\n    }\n}\n";

// The runner is declared last, so it is built after every member passed to it and destroyed before
// them.
struct RunnerWindow {
  // Over an output that lets players start, or one that refuses them.
  explicit RunnerWindow(bool output_plays = true) {
    // Swapping the output before the runner is made gives the runner an output that refuses to
    // start players.
    if (!output_plays) window.output = std::make_unique<tonvel_ui::models::testing::RefusingSoundOutput>();
    // Renders go under scratch, which is how cleanUpLeavesNoFolder can check that scratch ends up
    // empty.
    window.folder = scratch.path();
    runner = std::make_unique<DocRunner>(
        DocRunner::Services{window, audio, clock, executor, [this](const std::string& text) { alerts.push_back(text); }});
  }

  bool idle() const { return runner->busy().empty(); }
  // Waits until nothing is busy, decoding what is rendered on the way.
  bool finish() {
    // Queued decodes run only when run_all is called, so each poll runs them before checking
    // whether any block is still busy.
    return wait_until([&] {
      executor.run_all();
      return idle();
    });
  }

  TempDir scratch;
  FakeAudio audio;
  ManualScheduler clock;
  // Sessions over the library; an output that lets a player start.
  FakeWindowServices window = FakeWindowServices::over_library();
  std::vector<std::filesystem::path>& opened = window.opener.opened;
  ManualExecutor executor;
  std::vector<std::string> alerts;
  std::unique_ptr<DocRunner> runner;
};

}  // namespace

class DocRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  // Each case runs on its own block index, so earlier results stay in place; the failing program
  // at index 3 is read again after the loop.
  void everyRowOfTheResultTable() {
    RunnerWindow w;
    w.runner->set_modules({{"drums.kit", "let level = 1\n"}});
    struct Case {
      DocCodeTag tag;
      std::string text;
      bool ok;
      std::string summary;  // a prefix
      bool as_documented;
      bool playable;
    };
    const Case cases[] = {
        {{Kind::program, ""}, kShortPiece, true, "Compiles: 1 note(s), 1 track(s), ", true, true},
        {{Kind::expected_warning, "W0"}, kShortPiece, true, "Compiles: ", true, true},
        {{Kind::composition_fragment, ""}, "instrument a: GrandPiano {\n    play C4 duration 1/16\n}", true,
         "Compiles: 1 note(s)", true, true},
        {{Kind::program, ""}, "composition \"Bad\" {\n    nonsense here\n}\n", false, "Does not compile.", false, false},
        {{Kind::program, ""}, "let a = 1\n", true, "Definitions compile. Use them from a composition to hear them.",
         true, false},
        // The chapter's module is an unsaved file of the session.
        {{Kind::program, ""}, "import drums.kit\nlet b = 2\n", true, "Definitions compile.", true, false},
        {{Kind::module, "a.b"}, "let x = 1\n", true, "Module compiles. Import it from a composition.", true, false},
        {{Kind::module, "a.b"}, "let = \n", false, "Does not compile.", true, false},
        {{Kind::expected_error, "NOPE"}, kShortPiece, false, "Expected error NOPE.", false, false},
        {{Kind::expected_error, "NOPE"}, "let = \n", false, "Expected error NOPE.", false, false},
    };
    int block = 0;
    for (const Case& c : cases) {
      w.runner->run(block, c.tag, c.text);
      // A block is busy from the moment it is run until its compile has been answered.
      QVERIFY(w.runner->busy().count(block) == 1);
      QVERIFY(w.finish());
      const tonvel_ui::core::DocRunResult& r = w.runner->results().at(block);
      // The summary and every diagnostic's code and message, shown only if the prefix check fails.
      std::string why = std::to_string(block) + ": " + r.summary;
      for (const auto& d : r.diagnostics) why += " | " + d.code + " " + d.message;
      QVERIFY2(r.summary.starts_with(c.summary), why.c_str());
      QCOMPARE(r.ok, c.ok);
      QCOMPARE(r.as_documented, c.as_documented);
      QCOMPARE(r.playable, c.playable);
      ++block;
    }
    // A real error code, read from the failing program, is as documented.
    const std::string code = w.runner->results().at(3).diagnostics.at(0).code;
    // Block 10 first fails to compile because of a missing import, then runs again expecting the
    // real code and succeeds as documented.
    w.runner->run(block, {Kind::program, ""}, "import drums.missing\nlet b = 2\n");
    QVERIFY(w.finish());
    QCOMPARE(w.runner->results().at(block).summary, std::string("Does not compile."));
    w.runner->run(block, {Kind::expected_error, code}, "composition \"Bad\" {\n    nonsense here\n}\n");
    QVERIFY(w.finish());
    QCOMPARE(w.runner->results().at(block).summary, "Fails with " + code + ", as documented.");
    QVERIFY(w.runner->results().at(block).as_documented);
  }

  void listenRendersMeasuresAndPlays() {
    // The locale's name is copied into a string, because the pointer setlocale returns may be
    // overwritten by the next call.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    // A locale with a decimal comma; the regex below still expects dots, so the render line must
    // not follow the locale.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    RunnerWindow w;
    w.audio.gain_db = -20;
    QSignalSpy rendered(w.runner.get(), &DocRunner::renderedChanged);
    w.runner->listen(4, {Kind::program, ""}, kShortPiece);
    QVERIFY(w.runner->busy().count(4) == 1);
    // The render is decoded on the executor, not on the main thread; the
    // block stays busy meanwhile, with nothing shown or playing yet.
    QVERIFY(wait_until([&] { return w.executor.pending() == 1; }));
    // Lets queued events arrive, so the checks that follow show that nothing was shown or played
    // before the decode ran.
    QCoreApplication::processEvents();
    QCOMPARE(w.runner->busy(), std::set<int>{4});
    QCOMPARE(rendered.count(), 0);
    QCOMPARE(w.runner->playing(), std::optional<int>());
    QVERIFY(w.finish());
    std::setlocale(LC_ALL, locale.c_str());
    QCOMPARE(rendered.count(), 1);
    QVERIFY(w.runner->rendered().count(4) == 1);
    const std::string info = w.runner->render_info().at(4);
    // For example "0.3 s · peak -12.0 dBFS · -20.5 LUFS"; the loudness may be inf.
    QVERIFY2(std::regex_match(info, std::regex(R"(\d+\.\d s · peak -?\d+\.\d dBFS · -?(\d+\.\d|inf) LUFS)")),
             info.c_str());
    QVERIFY(std::filesystem::exists(w.runner->directory() / "block-4.wav"));
    // Only the owner may read, write or enter the render folder.
    QCOMPARE(std::filesystem::status(w.runner->directory()).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_all);
    QCOMPARE(w.runner->playing(), std::optional<int>(4));
    QVERIFY(w.runner->has_player());
    // With the fake audio, one progress tick on the manual clock leaves the reported progress at
    // 0.0.
    w.clock.advance(DocRunner::kProgressTick);
    QCOMPARE(w.runner->playback_progress(), 0.0);
    // Listening again to the playing block stops it without compiling.
    w.runner->listen(4, {Kind::program, ""}, kShortPiece);
    QVERIFY(w.runner->busy().empty());
    QCOMPARE(w.runner->playing(), std::optional<int>());
    QVERIFY(!w.runner->has_player());
  }

  void outputDisabledRendersWithoutAPlayer() {
    RunnerWindow w;
    w.audio.enabled = false;
    // With audio disabled the block is still rendered and measured; only the player is left out.
    w.runner->listen(1, {Kind::program, ""}, kShortPiece);
    QVERIFY(w.finish());
    QVERIFY2(w.runner->render_info().at(1).ends_with(" · output disabled"), w.runner->render_info().at(1).c_str());
    QCOMPARE(w.runner->playing(), std::optional<int>());
    QVERIFY(!w.runner->has_player());
  }

  // Without a sound device the window's output is the null one, as the
  // engine's: the block plays there, silently.
  void withoutADeviceTheNullOutputPlays() {
    RunnerWindow w;
    w.window.output = std::make_unique<tonvel_bridge::NullSoundOutput>();
    w.runner->listen(1, {Kind::program, ""}, kShortPiece);
    QVERIFY(w.finish());
    QCOMPARE(w.runner->playing(), std::optional<int>(1));
    QVERIFY(w.runner->has_player());
    QVERIFY(!w.runner->render_info().at(1).contains("not played"));
  }

  // A player that still cannot play says why, on the line under the
  // block's Listen.
  void aPlayerThatCannotPlaySaysWhy() {
    // false selects the refusing output, so the render succeeds but no player starts.
    RunnerWindow w(false);
    w.runner->listen(1, {Kind::program, ""}, kShortPiece);
    QVERIFY(w.finish());
    QVERIFY(w.runner->rendered().count(1) == 1);
    QCOMPARE(w.runner->playing(), std::optional<int>());
    QVERIFY(!w.runner->has_player());
    const std::string& line = w.runner->render_info().at(1);
    QVERIFY2(line.ends_with(" · not played: The sound device is in use by another program."), line.c_str());
  }

  // Modules and expected errors get results but are never rendered, so renderedChanged never fires
  // for them.
  void modulesAndErrorsNeverRender() {
    RunnerWindow w;
    QSignalSpy rendered(w.runner.get(), &DocRunner::renderedChanged);
    w.runner->listen(1, {Kind::module, "a.b"}, "let x = 1\n");
    w.runner->listen(2, {Kind::expected_error, "X"}, "let = \n");
    QVERIFY(w.finish());
    QCOMPARE(rendered.count(), 0);
    QVERIFY(w.runner->results().count(1) == 1 && w.runner->results().count(2) == 1);
  }

  void aRunDuringAListenRendersAfterIt() {
    RunnerWindow w;
    // Audio is disabled so the listen does not start a player while the run is checked.
    w.audio.enabled = false;
    w.runner->listen(1, {Kind::program, ""}, kShortPiece);
    w.runner->run(2, {Kind::program, ""}, kLongPiece);
    // The run is queued while the listen is still in flight, so both blocks are busy together.
    QCOMPARE(w.runner->busy(), (std::set<int>{1, 2}));
    QVERIFY(w.finish());
    // The listen rendered its own, short block, not the long one compiled
    // after it.
    QVERIFY(w.runner->rendered().at(1)->duration() < 4.0);
    // The run marks the long piece as playable without rendering it.
    QVERIFY(w.runner->results().at(2).playable);
  }

  void openingTwiceReusesTheFile() {
    RunnerWindow w;
    TempDir examples;
    const auto folder = examples / "Opened Examples";
    // The colon in the title becomes "-" in the file name. The same text with a trailing newline
    // added reuses the file, different text gets " 2", and an empty title gives "Example.tonvel".
    w.runner->open({Kind::program, ""}, "let a = 1", "Tempo: basics", folder);
    w.runner->open({Kind::program, ""}, "let a = 1\n", "Tempo: basics", folder);
    w.runner->open({Kind::program, ""}, "let b = 2", "Tempo: basics", folder);
    w.runner->open({Kind::program, ""}, "let c = 3", "", folder);
    QCOMPARE(w.opened.size(), std::size_t(4));
    QCOMPARE(w.opened[0], folder / "Tempo- basics.tonvel");
    QCOMPARE(w.opened[1], w.opened[0]);
    QCOMPARE(w.opened[2], folder / "Tempo- basics 2.tonvel");
    QCOMPARE(w.opened[3], folder / "Example.tonvel");
    // The text is written with a trailing newline, which is why the first two opens count as the
    // same text.
    QCOMPARE(read_file(w.opened[0]), std::string("let a = 1\n"));
    // last_opened holds only the file name of the most recent open.
    QCOMPARE(w.runner->last_opened(), std::optional<std::string>("Example.tonvel"));
    QVERIFY(w.alerts.empty());
    // A link at the name counts as taken and is never written through.
    std::filesystem::create_symlink(examples / "elsewhere", folder / "Linked.tonvel");
    w.runner->open({Kind::program, ""}, "x", "Linked", folder);
    QCOMPARE(w.opened.back(), folder / "Linked 2.tonvel");
    QVERIFY(!std::filesystem::exists(examples / "elsewhere"));
    // A failure from the opener reaches the alerts callback unchanged.
    w.window.opener.failure = "cannot open";
    w.runner->open({Kind::program, ""}, "x", "Linked", folder);
    QCOMPARE(w.alerts, std::vector<std::string>{"cannot open"});
  }

  void openReportsAFolderItCannotMake() {
    RunnerWindow w;
    TempDir examples;
    write_file(examples / "file", "x");
    // The parent "file" is a regular file, so the folder cannot be made; this gives one alert and
    // opens nothing.
    w.runner->open({Kind::program, ""}, "x", "T", examples / "file" / "sub");
    QCOMPARE(w.alerts.size(), std::size_t(1));
    QVERIFY(w.opened.empty());
  }

  void cleanUpLeavesNoFolder() {
    RunnerWindow w;
    w.audio.enabled = false;
    w.runner->listen(1, {Kind::program, ""}, kShortPiece);
    QVERIFY(w.finish());
    const auto folder = w.runner->directory();
    QVERIFY(std::filesystem::exists(folder));
    // The render folder is named with the tonvel-docs- prefix.
    QVERIFY(folder.filename().string().starts_with("tonvel-docs-"));
    w.runner->cleanUp();
    QVERIFY(!std::filesystem::exists(folder));
    // After cleanUp the runner reports a different directory, so the removed one is never written
    // to again.
    QVERIFY(w.runner->directory() != folder);  // never reused
    QVERIFY(std::filesystem::is_empty(w.scratch.path()));
  }
};

// Registers the class with the test registry, which runs each registered class in its own process.
TONVEL_QT_TEST(DocRunnerTest)
#include "doc_runner_test.moc"

// The document window as a person drives it: shortcuts with the focus
// anywhere, the workspace picker and the View menu, the stored workspace,
// the warnings of opening, requests meant for one window, the save question
// on closing, opening files (again, and broken ones) and the refusal of an
// engine library of another interface version.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <fstream>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/master_strip.hpp"
#include "tonvel_ui/views/render_sheet.hpp"
#include "tonvel_ui/views/status_bar.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/transport_controls.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "zuph/ZUPHTonvelApp.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::Space;
using tonvel_ui::views::UiServices;

namespace {

// Creates any missing parent folders first, so a nested path such as package/src/main.tonvel can
// be written in one call; the temporary stream is flushed and closed at the end of the statement.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A whole manifest of the given format.
std::string manifest(int format, const char* name) {
  // Builds the manifest by plain concatenation, so `name` goes in unescaped and must hold no quote
  // or backslash. `format` is the only varying number: the tests below use 1 for a package
  // expected to open with warnings and 2 for one expected to open cleanly.
  return std::string(R"({"format": )") + std::to_string(format) +
         R"(, "id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": ")" + name +
         R"(", "main": "src/main.tonvel", "languageVersion": "0.1", "assets": [], "writtenBy": "test", "created": "2025-03-14T09:26:53Z", "modified": "2025-03-14T09:26:53Z"})";
}

// Changes the document so that closing it asks.
void modify(DocumentWindow* w) { w->root().model().studio_edits().set_metronome(true); }

}  // namespace

// Each slot builds its own Shell, so settings, fake services and windows start fresh in every case
// and nothing carries over between them.
class DocumentWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void workspaceShortcutsWorkWithTheFocusAnywhere() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    // The focus on the status bar's slider, then on the toolbar's button.
    w->root().status_bar()->monitor_slider()->setFocus();
    // Ctrl+1 through Ctrl+9 map to workspace index i - 1; for example Ctrl+4 must select space 3
    // and check picker option 3.
    for (int i = 1; i <= 9; ++i) {
      // Odd i puts the focus on the status bar's slider and even i on the compile button, so every
      // shortcut is tried from a widget that is not the window itself.
      QWidget* focus = i % 2 ? static_cast<QWidget*>(w->root().status_bar()->monitor_slider())
                             : static_cast<QWidget*>(w->root().toolbar()->compile_button());
      focus->setFocus();
      // Kept to check that switching builds a new workspace widget; for i == 1 the first workspace
      // is already shown, so the same widget may stay.
      QWidget* before = w->root().workspace();
      QTest::keyClick(focus, static_cast<Qt::Key>(Qt::Key_0 + i), Qt::ControlModifier);
      QCOMPARE(static_cast<int>(model.space()), i - 1);
      QVERIFY(w->root().toolbar()->picker_option(i - 1)->isChecked());
      // A fresh view of the workspace (the first one is already shown).
      QVERIFY(i == 1 || w->root().workspace() != before);
    }
  }

  // The picker's option indices follow the Space values checked here: score is option 5 and studio
  // is option 2, and only one option stays checked at a time.
  void thePickerAndTheMenuFollowEachOther() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    w->action("space-score")->trigger();
    QCOMPARE(model.space(), Space::score);
    QVERIFY(w->root().toolbar()->picker_option(5)->isChecked());
    QVERIFY(!w->root().toolbar()->picker_option(0)->isChecked());
    QTest::mouseClick(w->root().toolbar()->picker_option(2), Qt::LeftButton);
    QCOMPARE(model.space(), Space::studio);
    QVERIFY(w->root().toolbar()->picker_option(2)->isChecked());
    QVERIFY(!w->root().toolbar()->picker_option(5)->isChecked());
    // The master strip shows under the code and compiler workspaces only.
    QVERIFY(!w->root().master_strip()->isVisible());
    w->action("space-compiler")->trigger();
    QVERIFY(w->root().master_strip()->isVisible());
    // Changing the setting alone hides the strip, with no event processing in between, so the
    // strip must follow the settings store directly.
    shell.settings.set_value("showMasterWaveform", false);
    QVERIFY(!w->root().master_strip()->isVisible());
  }

  void aStoredWorkspaceOpensOnlyByItsExactName() {
    // Only the exact lowercase names select their workspace. A different case, an unknown name or
    // an empty value all fall back to the code workspace.
    const std::pair<const char*, Space> cases[] = {
        {"studio", Space::studio}, {"score", Space::score}, {"Studio", Space::code},
        {"wavelab", Space::code},  {"", Space::code},       {"WaveLab", Space::code},
    };
    for (const auto& [stored, expected] : cases) {
      Shell shell;
      // Set before the window is made, because the stored workspace is expected to apply when the
      // window opens.
      shell.settings.set_value("TonvelSpace", QString::fromUtf8(stored));
      DocumentWindow* w = shell.window();
      QCOMPARE(w->root().model().space(), expected);
    }
  }

  void firstShowSetsTheUndoManagerWarnsThenCompilesOnceWithoutLoading() {
    tonvel_testing::TempDir dir;
    const auto package = dir.path() / "old.tonvelproject";
    // Format 1 is the manifest version this test expects to produce open warnings.
    write_text(package / "project.json", manifest(1, "Old"));
    write_text(package / "src" / "main.tonvel", "composition \"Old\" {}\n");
    Shell shell;
    DocumentWindow* w = shell.documents->open(package);
    QVERIFY(w);
    QVERIFY(!w->document().open_warnings().empty());
    // Settling first lets the window's first show run; the undo manager link, the alert and the
    // compile count below are checked only after it.
    Shell::settle(w);
    QCOMPARE(w->root().model().undo_manager(), &w->root().undo_manager());
    QCOMPARE(shell.ui.alerts.size(), std::size_t{1});
    QCOMPARE(shell.ui.alerts[0].title, QString("This project opened with warnings"));
    // One warning per line: two warnings, for example, give text with one newline, which splits
    // into 2 parts.
    QCOMPARE(shell.ui.alerts[0].text.split('\n').size(),
             static_cast<qsizetype>(w->document().open_warnings().size()));
    // Exactly one compiler session with one compile call, and answering that compile must not lead
    // to a load.
    QCOMPARE(shell.compilers.size(), std::size_t{1});
    QCOMPARE(shell.compilers[0]->count("compile"), std::size_t{1});
    shell.compilers[0]->answer_compile(tonvel_ui::models::testing::compiled());
    QCOMPARE(shell.compilers[0]->count("load"), std::size_t{0});
    // A window without warnings shows none.
    shell.ui.alerts.clear();
    // An untitled second window adds no alert, so the alert above came from the warnings and not
    // from opening itself.
    shell.window();
    QVERIFY(shell.ui.alerts.empty());
  }

  void renderAndPaletteRequestsReachTheFocusedWindowOnly() {
    Shell shell;
    DocumentWindow* a = shell.window();
    DocumentWindow* b = shell.window();
    // The window made last is the active one, so keyboard requests go to b.
    QVERIFY(QApplication::activeWindow() == b);
    QTest::keyClick(b, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(b->root().render_sheet_open());
    QVERIFY(!a->root().render_sheet_open());
    // The sheet is window-modal: the window's shortcuts wait until it closes.
    QTest::keyClick(b, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(b->root().palette_mode(), std::nullopt);
    QTest::keyClick(b->root().render_sheet(), Qt::Key_Escape);
    QVERIFY(!b->root().render_sheet_open());
    QTest::keyClick(b, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(b->root().palette_mode(), std::optional<QString>("commands"));
    QCOMPARE(a->root().palette_mode(), std::nullopt);
    // Another mode replaces it; an unknown mode closes it; none is ignored.
    auto& model = b->root().model();
    // Requests are posted on the hub with b's model as their target; a's palette must stay closed
    // throughout. A string mode replaces the open one, while a missing or non-string mode is
    // ignored.
    shell.hub.post(tonvel_ui::models::kShowPalette, &model, {{"mode", "search"}});
    QCOMPARE(b->root().palette_mode(), std::optional<QString>("search"));
    shell.hub.post(tonvel_ui::models::kShowPalette, &model, {});
    QCOMPARE(b->root().palette_mode(), std::optional<QString>("search"));
    shell.hub.post(tonvel_ui::models::kShowPalette, &model, {{"mode", 3}});
    QCOMPARE(b->root().palette_mode(), std::optional<QString>("search"));
    // An unknown mode name closes the palette instead of leaving the old mode open.
    shell.hub.post(tonvel_ui::models::kShowPalette, &model, {{"mode", "find"}});
    QCOMPARE(b->root().palette_mode(), std::nullopt);
    // A toolbar click acts on the clicked window even though b is the active one.
    QTest::mouseClick(a->root().toolbar()->render_button(), Qt::LeftButton);
    QVERIFY(a->root().render_sheet_open());
  }

  void cycleAndMetronomeAreUndoStepsAndTheirMarksFollow() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& undo = w->root().undo_manager();
    // Ctrl+L toggles cycle and Ctrl+K the metronome, each as its own undo step named after the
    // command; the Undo menu text follows the newest step.
    QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(w->root().model().project().studio().loop_enabled);
    QCOMPARE(undo.undo_action_name(), QString("Cycle"));
    QVERIFY(w->action("cycle")->isChecked());
    QCOMPARE(w->action("undo")->text(), QString("Undo Cycle"));
    QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(undo.undo_action_name(), QString("Metronome"));
    QVERIFY(w->action("metronome")->isChecked());
    // Ctrl+Z undoes only the newest step, the metronome, and its menu mark clears with it.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!w->root().model().project().studio().metronome);
    QVERIFY(!w->action("metronome")->isChecked());
    QVERIFY(w->root().toolbar()->transport()->metronome_button() != nullptr);
    // Live reload flips, and its mark is the model's.
    w->action("live-reload")->trigger();
    QVERIFY(!w->root().model().compile_cycle().live_reload());
    QVERIFY(!w->action("live-reload")->isChecked());
  }

  void closingAModifiedWindowAsksAndEachAnswerHolds() {
    tonvel_testing::TempDir dir;
    Shell shell;
    // Cancel keeps the window and the changes.
    DocumentWindow* w = shell.window();
    modify(w);
    QPointer<DocumentWindow> alive(w);
    // Each close consumes one queued answer, and asked_to_save records the name shown in the
    // question.
    shell.ui.save_answers = {UiServices::SaveAnswer::cancel};
    QVERIFY(!w->close());
    QVERIFY(alive && w->isVisible());
    QCOMPARE(shell.ui.asked_to_save, std::vector<QString>{"Untitled"});
    // Don't Save closes it.
    shell.ui.save_answers = {UiServices::SaveAnswer::dontSave};
    QVERIFY(w->close());
    // QTRY_VERIFY polls the event loop until the QPointer clears, because the window may be
    // destroyed only after close() returns.
    QTRY_VERIFY(!alive);

    // Save writes the document where the user chose, then closes.
    w = shell.window();
    modify(w);
    alive = w;
    shell.ui.save_answers = {UiServices::SaveAnswer::save};
    // The chosen path has no extension; the save is expected to add .tonvelproject and write the
    // manifest inside it.
    shell.ui.save_answer = dir.path() / "Saved";
    QVERIFY(w->close());
    QTRY_VERIFY(!alive);
    QVERIFY(std::filesystem::is_regular_file(dir.path() / "Saved.tonvelproject" / "project.json"));

    // A save that fails keeps the window open and says why.
    w = shell.window();
    modify(w);
    alive = w;
    // "blocker" is a regular file, so no package can be made under it and the save must fail.
    write_text(dir.path() / "blocker", "a file, not a folder");
    shell.ui.save_answers = {UiServices::SaveAnswer::save};
    shell.ui.save_answer = dir.path() / "blocker" / "Inside";
    shell.ui.alerts.clear();
    QVERIFY(!w->close());
    QVERIFY(alive && w->isVisible());
    QCOMPARE(shell.ui.alerts.size(), std::size_t{1});
    QCOMPARE(shell.ui.alerts[0].title, QString("The document could not be saved"));
    QVERIFY(!shell.ui.alerts[0].text.isEmpty());
    // The failed save leaves the document modified, so nothing is lost.
    QVERIFY(w->root().model().project().is_modified());

    // An unmodified window closes without a question.
    shell.ui.asked_to_save.clear();
    DocumentWindow* clean = shell.window();
    QVERIFY(clean->close());
    QVERIFY(shell.ui.asked_to_save.empty());
  }

  void quitStopsAtTheFirstWindowThatStaysOpen() {
    Shell shell;
    QSignalSpy quit(shell.documents.get(), &DocumentController::quitRequested);
    DocumentWindow* a = shell.window();
    modify(a);
    // Only the first window is modified; the second needs no answer, so one queued answer covers
    // each quit attempt.
    shell.window();
    shell.ui.save_answers = {UiServices::SaveAnswer::cancel};
    shell.documents->quit();
    // Cancelling at the first window stops the quit: no quitRequested signal and no window closes.
    QCOMPARE(quit.count(), 0);
    QVERIFY(!shell.documents->windows().empty());
    shell.ui.save_answers = {UiServices::SaveAnswer::dontSave};
    shell.documents->quit();
    QCOMPARE(quit.count(), 1);
    // Closing is deferred, so the empty window list is polled for.
    QTRY_VERIFY(shell.documents->windows().empty());
  }

  void openingAnOpenFileRaisesItsWindowAndBrokenFilesAreReported() {
    tonvel_testing::TempDir dir;
    const auto source = dir.path() / "tune.tonvel";
    write_text(source, "composition \"Tune\" {}\n");
    const auto package = dir.path() / "band.tonvelproject";
    write_text(package / "project.json", manifest(2, "Band"));
    write_text(package / "src" / "main.tonvel", "composition \"Band\" {}\n");
    Shell shell;
    DocumentWindow* tune = shell.documents->open(source);
    QVERIFY(tune);
    // The path with a "." segment names the same file and must return the existing window instead
    // of opening a second.
    QCOMPARE(shell.documents->open(dir.path() / "." / "tune.tonvel"), tune);
    // Opening the manifest file and opening the package folder must give the same window.
    DocumentWindow* band = shell.documents->open(package / "project.json");
    // If opening failed, the failure message carries the newest alert's text to explain why.
    QVERIFY2(band && band != tune, shell.ui.alerts.empty() ? "" : qPrintable(shell.ui.alerts.back().text));
    QCOMPARE(shell.documents->open(package), band);
    QCOMPARE(shell.documents->windows().size(), std::size_t{2});
    QVERIFY(!tune->root().model().project().is_project());
    QVERIFY(band->root().model().project().is_project());

    // The length is passed explicitly so every byte, including the leading non-text bytes, is
    // written as given.
    write_text(dir.path() / "bad.tonvel", std::string("\xff\xfe not text", 11));
    // A missing file and an unreadable file each return null and add one alert, 2 in all, with no
    // new window.
    QCOMPARE(shell.documents->open(dir.path() / "missing.tonvel"), nullptr);
    QCOMPARE(shell.documents->open(dir.path() / "bad.tonvel"), nullptr);
    QCOMPARE(shell.ui.alerts.size(), std::size_t{2});
    for (const auto& alert : shell.ui.alerts) {
      QCOMPARE(alert.title, QString("The document could not be opened"));
      QVERIFY(!alert.text.isEmpty());
    }
    QCOMPARE(shell.documents->windows().size(), std::size_t{2});
  }

  void newTonvelFileIsALoneSourceThatSavesAsOneFile() {
    tonvel_testing::TempDir dir;
    Shell shell;
    DocumentWindow* w = shell.window();
    w->action("new-file")->trigger();
    QCOMPARE(shell.documents->windows().size(), std::size_t{2});
    DocumentWindow* lone = shell.documents->windows().back();
    QVERIFY(!lone->root().model().project().is_project());
    // The answer has no extension; a lone source is expected to save as a single .tonvel file, and
    // its file URL moves there.
    shell.ui.save_answer = dir.path() / "song";
    QVERIFY(lone->save());
    QVERIFY(std::filesystem::is_regular_file(dir.path() / "song.tonvel"));
    QCOMPARE(lone->root().model().project().file_url(), std::optional(dir.path() / "song.tonvel"));
  }

  void anotherLibraryVersionStopsBeforeAnyWindow() {
    int argc = 1;
    std::string fatal;
    ZUPHApp::Options options;
    // The check reports a mismatch between 1 and 2; the expected message below names 2 as the
    // library's ABI and 1 as the one the app expects.
    options.check_abi = [] {
      return std::expected<void, tonvel_bridge::TonvelError>(
          std::unexpected(tonvel_bridge::TonvelError::abi_mismatch(1, 2)));
    };
    options.fatal = [&](const std::string& text) { fatal = text; };
    (void)argc;
    const auto before = QApplication::topLevelWidgets().size();
    ZUPHApp app(*qApp, std::move(options));
    // start() returns 1 after calling `fatal`, and the top-level widget count is unchanged, so no
    // window was made.
    QCOMPARE(app.start(), 1);
    QCOMPARE(fatal, std::string("ZUPH Tonvel was built against a different Tonvel library: "
                                "The Tonvel library has ABI 2; this app expects 1."));
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
  }

  void startingOpensOneNewProjectAndAsksForNoOtherUntitledOne() {
    // Whatever TonvelNewDocument holds, start opens exactly one window holding a project; only
    // "NO" makes should_open_untitled_file true.
    for (const char* stored : {"YES", "NO"}) {
      ZUPHApp::Options options;
      auto settings = std::make_unique<tonvel_ui::models::MemorySettings>();
      settings->set_value("TonvelNewDocument", QString::fromLatin1(stored));
      settings->set_value("TonvelNoAudio", QStringLiteral("YES"));
      options.settings = std::move(settings);
      options.ui = std::make_unique<FakeUi>();
      ZUPHApp app(*qApp, std::move(options));
      QCOMPARE(app.start(), 0);
      QCOMPARE(app.documents().windows().size(), std::size_t{1});
      QVERIFY(app.documents().windows()[0]->root().model().project().is_project());
      QCOMPARE(app.should_open_untitled_file(), std::string(stored) == "NO");
    }
  }

  void fileArgumentsSkipTheSettingsPairsAndFlags() {
    // The program name, each single-dash setting with the value after it, and double-dash flags
    // are dropped; the other arguments stay in order.
    QCOMPARE(file_arguments({"ZUPHTonvel", "-TonvelNoAudio", "YES", "a.tonvel", "--quit-after-launch", "b"}),
             QStringList({"a.tonvel", "b"}));
    // With only the program name, no file arguments remain.
    QCOMPARE(file_arguments({"ZUPHTonvel"}), QStringList());
  }
};

TONVEL_QT_TEST(DocumentWindowTest)
#include "document_window_test.moc"

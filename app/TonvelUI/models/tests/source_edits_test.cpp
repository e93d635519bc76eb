/*
 * Tests the source-text side of a window's model: plain stores, named replacements, typing merged
 * into runs, formatting, ranged fixes, adding and removing sources, saving instruments, and the
 * reveal requests that point the editor at a place. Each test builds a Window, which wraps the
 * shared TestWindow fixture and adds shortcuts to its SourceEdits, the project's text and its
 * revision. Results are read back from the project, the undo stack, the compile cycle's pending
 * flag and the reveal request. Where a fake compiler stands in, it records calls and is answered
 * by hand, so each test controls when an asynchronous answer arrives.
 */
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

namespace {

// A window's sources, with the project they edit.
struct Window : TestWindow {
  // The base class is built before this member, so model already exists when the reference is
  // taken.
  SourceEdits& sources = model.sources();
  explicit Window(TonvelDocument doc = TonvelDocument()) : TestWindow(std::move(doc)) {}
  // Gives nullopt for any path that is not a stored source; the refusal test relies on that to
  // prove nothing was written.
  std::optional<std::string> text(const std::string& path) const { return model.project().text(path); }
  // A fresh window starts at 0, and each change that stores different text raises it by one.
  std::int64_t revision() const { return model.project().revision(); }
};

}  // namespace

class SourceEditsTest : public QObject {
  Q_OBJECT

 private slots:
  // The first edit takes the revision from 0 to 1 and marks a compile as pending, but it is not an
  // undo step.
  void setTextStoresSharesAndSchedulesOneCompile() {
    Window w;
    w.sources.set_text("a\n", "src/main.tonvel");
    QCOMPARE(w.revision(), std::int64_t{1});
    QVERIFY(w.cycle().compile_pending());
    // The box holds the model's very text, not a copy of it.
    const DocumentContent box = w.document.snapshot();
    // The pointers are compared, not the strings: the snapshot and the project must hold the same
    // shared object.
    QCOMPARE(box.bundle.sources.at("src/main.tonvel").get(), w.project().bundle().sources.at("src/main.tonvel").get());
    // A plain edit makes no undo step; the same text changes nothing.
    QVERIFY(!w.undo.can_undo());
    // The text already stored is sent again, so the revision must stay at 1.
    w.sources.set_text("a\n", "src/main.tonvel");
    QCOMPARE(w.revision(), std::int64_t{1});
    // A path that is not a source becomes one.
    w.sources.set_text("b\n", "src/b.tonvel");
    QCOMPARE(w.text("src/b.tonvel"), std::optional<std::string>("b\n"));
  }

  void setTextRefusesPathsOutsideTheSources() {
    Window w;
    // In turn: a parent escape, an absolute path, a file in another folder, the folder itself, and
    // a path that leaves the folder through "..". None may be stored, so the revision stays at 0.
    for (const char* path : {"../evil.tonvel", "/etc/x", "instruments/x.tonvelinstrument", "src", "src/../x"}) {
      w.sources.set_text("x", path);
      QVERIFY2(!w.text(path), path);
    }
    QCOMPARE(w.revision(), std::int64_t{0});
  }

  void replaceTextUndoesAndRedoesUnderOneName() {
    Window w;
    const std::string before = *w.text("src/main.tonvel");
    // The token must change once when the replacement lands and once more when it is undone.
    const auto token0 = w.sources.external_edit_token();
    w.sources.replace_text("new\n", "src/main.tonvel", "Insert Instrument");
    QCOMPARE(w.undo.undo_action_name(), QString("Insert Instrument"));
    const auto token1 = w.sources.external_edit_token();
    QVERIFY(token1 != token0);
    w.undo.undo();
    QCOMPARE(*w.text("src/main.tonvel"), before);
    QVERIFY(w.sources.external_edit_token() != token1);
    QCOMPARE(w.undo.redo_action_name(), QString("Insert Instrument"));
    w.undo.redo();
    QCOMPARE(*w.text("src/main.tonvel"), std::string("new\n"));
    // An unchanged text or a missing path leaves no step.
    w.sources.replace_text("new\n", "src/main.tonvel", "Format");
    w.sources.replace_text("x", "src/none.tonvel", "Format");
    QCOMPARE(w.undo.undo_action_name(), QString("Insert Instrument"));
  }

  // A run of typing in one source is one step on the document's text; any
  // other step, another source, or an undo ends the run.
  void typingRunsAreStepsOnTheText() {
    // Trace: set_text "a" makes no step; typing "ab" then "abc" is one step from "a"; the replace
    // is its own step; "Xy" then "Xyz" is one step from "X". Undo therefore gives X, then abc,
    // then a, and after that nothing is left to undo.
    Window w;
    const std::string main = "src/main.tonvel";
    w.sources.set_text("a", main);
    for (const char* text : {"ab", "abc"}) w.sources.type_text(text, main);
    w.sources.replace_text("X", main, "Replace");
    w.sources.type_text("Xy", main);
    w.sources.type_text("Xyz", main);
    w.undo.undo();
    QCOMPARE(*w.text(main), std::string("X"));
    w.undo.undo();
    QCOMPARE(*w.text(main), std::string("abc"));
    w.undo.undo();
    QCOMPARE(*w.text(main), std::string("a"));
    QVERIFY(!w.undo.can_undo());
    w.undo.redo();
    QCOMPARE(*w.text(main), std::string("abc"));
    // Typing with a redo waiting starts a step of its own and drops the redo.
    w.sources.type_text("abcd", main);
    QVERIFY(!w.undo.can_redo());
    w.undo.undo();
    QCOMPARE(*w.text(main), std::string("abc"));
    // Another source is another run.
    w.sources.type_text("abcd", main);
    w.sources.type_text("b", "src/b.tonvel");
    w.sources.set_text("", "src/b.tonvel");
    w.sources.type_text("q", "src/b.tonvel");
    w.sources.type_text("abcde", main);
    w.undo.undo();
    QCOMPARE(*w.text(main), std::string("abcd"));
    w.undo.undo();
    QCOMPARE(*w.text("src/b.tonvel"), std::string(""));
  }

  // Undo and redo of a text ask the editor to show where they changed it,
  // in that source, without leaving the workspace shown; edits ask nothing.
  void undoAndRedoAskToShowThePlaceTheyChanged() {
    // Trace: "abc\n" becomes "abXYc\n" by typing, then gains "fix\n" by the replace, then the fix
    // turns byte 0..1 into "Z". Each undo or redo must put a collapsed caret at the end of the
    // changed range in the text that results.
    Window w;
    const std::string main = "src/main.tonvel";
    w.sources.set_text("abc\n", main);
    w.model.set_space(tonvel_ui::core::Space::studio);
    w.sources.type_text("abXYc\n", main);
    w.sources.replace_text("abXYc\nfix\n", main, "Insert");
    w.sources.apply({"Fix", 0, 1, "Z"}, main);
    // Typing, replacing and applying a fix must not set a reveal request.
    QVERIFY(!w.sources.reveal_request());
    const auto caret = [&] {
      const auto& r = w.sources.reveal_request();
      // Gives the caret offset only for a request on main whose start and end are equal; anything
      // else gives -1, so a wrong path or a range fails the comparison.
      return r && r->path == main && r->utf8_start == r->utf8_end ? r->utf8_start : std::int64_t{-1};
    };
    w.undo.undo();  // the fix: "abXYc\nfix\n" again
    QCOMPARE(caret(), std::int64_t{1});
    w.undo.undo();  // the insert
    QCOMPARE(caret(), std::int64_t{6});
    w.undo.undo();  // the typing
    QCOMPARE(caret(), std::int64_t{2});
    w.undo.redo();
    QCOMPARE(caret(), std::int64_t{4});
    // Undo may move the caret but must not switch the workspace away from studio.
    QCOMPARE(w.model.space(), tonvel_ui::core::Space::studio);

    // In another source, that source is shown.
    w.sources.set_text("", "src/b.tonvel");
    w.sources.type_text("b", "src/b.tonvel");
    // Typing in src/b does not select it; only the undo that follows does.
    QCOMPARE(w.sources.selected_source(), main);
    w.undo.undo();
    QCOMPARE(w.sources.selected_source(), std::string("src/b.tonvel"));
    QCOMPARE(w.sources.reveal_request()->path, std::string("src/b.tonvel"));
  }

  void formatSelectedSourceIsOneUndoableStep() {
    Window w;
    const std::string main = "src/main.tonvel";
    // The only difference from the canonical form is the run of spaces after the keyword.
    const std::string messy = "composition   \"a\" {\n}\n";
    const std::string canonical = "composition \"a\" {\n}\n";
    w.sources.set_text(messy, main);
    w.sources.format_selected_source();
    QCOMPARE(*w.text(main), canonical);
    QCOMPARE(w.undo.undo_action_name(), QString("Format"));
    w.undo.undo();
    QCOMPARE(*w.text(main), messy);

    // Text already canonical, or text that does not parse, makes no step.
    const std::string broken = "composition \"a\" {\n  play (\n";
    for (const std::string& text : {canonical, broken}) {
      // A fresh window for each text, so the Format step from the run above cannot be mistaken for
      // a new one.
      Window fresh;
      fresh.sources.set_text(text, main);
      fresh.sources.format_selected_source();
      QCOMPARE(*fresh.text(main), text);
      QVERIFY(!fresh.undo.can_undo());
    }
  }

  void applyChecksTheRangeAndOffersNoRedo() {
    Window w;
    // Four bytes; offset 2 falls between \xC3 and \xA9.
    w.sources.set_text("a\xC3\xA9z", "src/main.tonvel");
    const std::int64_t rev = w.revision();
    struct Case {
      std::int64_t start, end;
    };
    // Each range is refused: offset 2 is not on a character boundary, 5 is past the end, 3..1 runs
    // backwards, and -1 is negative. The revision must not move.
    for (Case c : {Case{2, 2}, Case{0, 5}, Case{3, 1}, Case{-1, 0}}) {
      w.sources.apply({"Fix", c.start, c.end, "!"}, "src/main.tonvel");
    }
    QCOMPARE(w.revision(), rev);
    // Offset 1 is right after "a", so the "!" goes before the two-byte character. The undo step
    // takes the fix's own name.
    w.sources.apply({"Insert bang", 1, 1, "!"}, "src/main.tonvel");
    QCOMPARE(*w.text("src/main.tonvel"), std::string("a!\xC3\xA9z"));
    QCOMPARE(w.undo.undo_action_name(), QString("Insert bang"));
    w.undo.undo();
    QCOMPARE(*w.text("src/main.tonvel"), std::string("a\xC3\xA9z"));
    QVERIFY(!w.undo.can_redo());
  }

  void addSourceNamesSelectsAndRefuses() {
    Window w;
    // The name is lowercased, and its space and "!" become underscores. The new file starts with a
    // comment line holding that stem and is selected, with no compile pending and no undo step.
    QCOMPARE(w.sources.add_source("My Song!"), std::optional<std::string>("src/my_song_.tonvel"));
    QCOMPARE(*w.text("src/my_song_.tonvel"), std::string("// my_song_\n"));
    QCOMPARE(w.sources.selected_source(), std::string("src/my_song_.tonvel"));
    QVERIFY(!w.cycle().compile_pending());
    QVERIFY(!w.undo.can_undo());
    // Refused in turn: a name already used, a leading digit, and 600 characters. The accented name
    // keeps its letter in lowercase.
    QCOMPARE(w.sources.add_source("My Song!"), std::optional<std::string>());
    QCOMPARE(w.sources.add_source("Étude"), std::optional<std::string>("src/étude.tonvel"));
    QCOMPARE(w.sources.add_source("9lives"), std::optional<std::string>());
    QCOMPARE(w.sources.add_source(std::string(600, 'a')), std::optional<std::string>());
    QCOMPARE(w.project().source_paths(),
             (std::vector<std::string>{"src/main.tonvel", "src/my_song_.tonvel", "src/étude.tonvel"}));
  }

  void addSourceAndSaveInstrumentOutsideAProjectAnswerNone() {
    // The false argument gives a document outside a project, so neither call may add a file or
    // raise the revision.
    Window w(TonvelDocument("play C4\n", false));
    QCOMPARE(w.sources.add_source("verse"), std::optional<std::string>());
    QCOMPARE(w.sources.save_instrument("Pad", "x"), std::optional<std::string>());
    QCOMPARE(w.project().bundle().sources.size(), std::size_t{1});
    QCOMPARE(w.revision(), std::int64_t{0});
  }

  void removeSourceFallsBackToMainAndUndoBringsTheTextBack() {
    Window w;
    QVERIFY(w.sources.add_source("verse"));
    // Removing main is refused and its text stays.
    w.sources.remove_source("src/main.tonvel");
    QVERIFY(w.text("src/main.tonvel").has_value());
    w.sources.remove_source("src/verse.tonvel");
    QVERIFY(!w.text("src/verse.tonvel"));
    // Removing the selected source selects main and marks a compile as pending.
    QCOMPARE(w.sources.selected_source(), std::string("src/main.tonvel"));
    QVERIFY(w.cycle().compile_pending());
    // Undo restores the removed text, selection stays on main, and no redo is offered.
    w.undo.undo();
    QCOMPARE(*w.text("src/verse.tonvel"), std::string("// verse\n"));
    QCOMPARE(w.sources.selected_source(), std::string("src/main.tonvel"));
    QVERIFY(!w.undo.can_redo());
  }

  void saveInstrumentKeepsTheNameAndMakesOneStep() {
    Window w;
    // Unlike a source name, the instrument name keeps its case. The returned path lies under
    // instruments/.
    QCOMPARE(w.sources.save_instrument("Pad_2", "pad"), std::optional<std::string>("instruments/Pad_2.tonvelinstrument"));
    QCOMPARE(w.undo.undo_action_name(), QString("Save Instrument"));
    const std::int64_t rev = w.revision();
    // Saving the same name and content again gives the same path but does not move the revision.
    QCOMPARE(w.sources.save_instrument("Pad_2", "pad"), std::optional<std::string>("instruments/Pad_2.tonvelinstrument"));
    QCOMPARE(w.revision(), rev);
    // A 65-character name is refused, and saving instruments never asks for a compile.
    QCOMPARE(w.sources.save_instrument(std::string(65, 'a'), "x"), std::optional<std::string>());
    QVERIFY(!w.cycle().compile_pending());
    w.undo.undo();
    QVERIFY(w.project().project_instruments().empty());
    QVERIFY(!w.undo.can_redo());
  }

  void revealMapsTheCompileNameShowsTheCodeAndIgnoresOtherFiles() {
    // The compiler reports this file as "song.tonvel"; reveal must map that name to
    // src/main.tonvel.
    Window w(TonvelDocument("x\n", false));
    w.project().set_file_url(std::filesystem::path("/music/song.tonvel"));
    w.model.set_space(tonvel_ui::core::Space::studio);
    QSignalSpy requests(&w.sources, &SourceEdits::revealRequestChanged);
    // A name that belongs to no project file is ignored: no request is made, no signal is sent,
    // and the workspace stays in studio.
    w.sources.reveal("std.music", 0, 1);
    QVERIFY(!w.sources.reveal_request());
    QCOMPARE(w.model.space(), tonvel_ui::core::Space::studio);
    w.sources.reveal("song.tonvel", 1, 2);
    QVERIFY(w.sources.reveal_request());
    QCOMPARE(w.sources.reveal_request()->path, std::string("src/main.tonvel"));
    // A request that is honoured switches the workspace to code.
    QCOMPARE(w.model.space(), tonvel_ui::core::Space::code);
    // The same range asked again is a new request.
    const auto first = *w.sources.reveal_request();
    w.sources.reveal("song.tonvel", 1, 2);
    QVERIFY(w.sources.reveal_request()->token != first.token);
    // Two signals: one for each request that was honoured, including the repeat with the same
    // range.
    QCOMPARE(requests.count(), 2);
  }

  void jumpToDefinitionRevealsProjectSourcesButNotTheStandardLibrary() {
    Window w;
    QVERIFY(w.sources.add_source("riffs"));
    w.sources.set_selected_source("src/main.tonvel");
    // Offset 12 is the cursor position sent to the fake compiler as "definition 12".
    w.sources.set_cursor_offset(12);
    struct Case {
      std::optional<tonvel_bridge::SourceLocation> found;
      std::optional<std::string> revealed;  // none: no new request
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {tonvel_bridge::SourceLocation{"std.music", 3, 9}, std::nullopt},
        {tonvel_bridge::SourceLocation{"src/riffs.tonvel", 3, 9}, "src/riffs.tonvel"},
        // A location in the text that was sent, under its module name.
        {tonvel_bridge::SourceLocation{"main", 3, 9}, "src/main.tonvel"},
    };
    for (const Case& c : cases) {
      w.sources.set_selected_source("src/main.tonvel");
      const auto before = w.sources.reveal_request();
      bool done = false;
      // The callback runs only when the compiler answers, not when the request is sent.
      w.sources.jump_to_definition([&] { done = true; });
      QCOMPARE(w.compiler->calls.back(), std::string("definition 12"));
      QVERIFY(!done);
      QVERIFY(w.compiler->answer_definition(c.found));
      QVERIFY(done);
      if (!c.revealed) {
        // An answer with no place, or with a standard-library module, leaves the earlier request
        // untouched.
        QVERIFY(w.sources.reveal_request() == before);
        continue;
      }
      QCOMPARE(w.sources.reveal_request()->path, *c.revealed);
      // The location's offset 3 is passed on as the start of the revealed range.
      QCOMPARE(w.sources.reveal_request()->utf8_start, std::int64_t{3});
    }
  }
};

TONVEL_QT_TEST(SourceEditsTest)
#include "source_edits_test.moc"

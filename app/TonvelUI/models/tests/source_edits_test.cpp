#include <QSignalSpy>
#include <QTest>

#include "model_test_support.hpp"
#include "qt_test_registry.hpp"
#include "tonvel_ui/models/manual_scheduler.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

class SourceEditsTest : public QObject {
  Q_OBJECT

  struct Window {
    TonvelDocument document;
    FakeAudio audio;
    ManualScheduler clock;
    UndoManager undo;
    DocumentModel model{document, audio, clock};
    Window() { model.set_undo_manager(&undo); }
  };

 private slots:
  void setTextStoresSharesAndSchedulesOneCompile() {
    Window w;
    w.model.set_text("a\n", "src/main.tonvel");
    QCOMPARE(w.model.revision(), std::int64_t{1});
    QVERIFY(w.model.compile_pending());
    // The box holds the model's very text, not a copy of it.
    const DocumentContent box = w.document.snapshot();
    QCOMPARE(box.bundle.sources.at("src/main.tonvel").get(), w.model.bundle().sources.at("src/main.tonvel").get());
    // Typing makes no undo step; the same text changes nothing.
    QVERIFY(!w.undo.can_undo());
    w.model.set_text("a\n", "src/main.tonvel");
    QCOMPARE(w.model.revision(), std::int64_t{1});
    // A path that is not a source becomes one.
    w.model.set_text("b\n", "src/b.tonvel");
    QCOMPARE(w.model.text("src/b.tonvel"), std::optional<std::string>("b\n"));
  }

  void setTextRefusesPathsOutsideTheSources() {
    Window w;
    for (const char* path : {"../evil.tonvel", "/etc/x", "instruments/x.tonvelinstrument", "src", "src/../x"}) {
      w.model.set_text("x", path);
      QVERIFY2(!w.model.text(path), path);
    }
    QCOMPARE(w.model.revision(), std::int64_t{0});
  }

  void replaceTextUndoesAndRedoesUnderOneName() {
    Window w;
    const std::string before = *w.model.text("src/main.tonvel");
    const auto token0 = w.model.external_edit_token();
    w.model.replace_text("new\n", "src/main.tonvel", "Insert Instrument");
    QCOMPARE(w.undo.undo_action_name(), QString("Insert Instrument"));
    const auto token1 = w.model.external_edit_token();
    QVERIFY(token1 != token0);
    w.undo.undo();
    QCOMPARE(*w.model.text("src/main.tonvel"), before);
    QVERIFY(w.model.external_edit_token() != token1);
    QCOMPARE(w.undo.redo_action_name(), QString("Insert Instrument"));
    w.undo.redo();
    QCOMPARE(*w.model.text("src/main.tonvel"), std::string("new\n"));
    // An unchanged text or a missing path leaves no step.
    w.model.replace_text("new\n", "src/main.tonvel", "Format");
    w.model.replace_text("x", "src/none.tonvel", "Format");
    QCOMPARE(w.undo.undo_action_name(), QString("Insert Instrument"));
  }

  void formatSelectedSourceIsOneUndoableStep() {
    Window w;
    const std::string main = "src/main.tonvel";
    const std::string messy = "composition   \"a\" {\n}\n";
    const std::string canonical = "composition \"a\" {\n}\n";
    w.model.set_text(messy, main);
    w.model.format_selected_source();
    QCOMPARE(*w.model.text(main), canonical);
    QCOMPARE(w.undo.undo_action_name(), QString("Format"));
    w.undo.undo();
    QCOMPARE(*w.model.text(main), messy);

    // Text already canonical, or text that does not parse, makes no step.
    const std::string broken = "composition \"a\" {\n  play (\n";
    for (const std::string& text : {canonical, broken}) {
      Window fresh;
      fresh.model.set_text(text, main);
      fresh.model.format_selected_source();
      QCOMPARE(*fresh.model.text(main), text);
      QVERIFY(!fresh.undo.can_undo());
    }
  }

  void applyChecksTheRangeAndOffersNoRedo() {
    Window w;
    w.model.set_text("a\xC3\xA9z", "src/main.tonvel");
    const std::int64_t rev = w.model.revision();
    struct Case {
      std::int64_t start, end;
    };
    for (Case c : {Case{2, 2}, Case{0, 5}, Case{3, 1}, Case{-1, 0}}) {
      w.model.apply({"Fix", c.start, c.end, "!"}, "src/main.tonvel");
    }
    QCOMPARE(w.model.revision(), rev);
    w.model.apply({"Insert bang", 1, 1, "!"}, "src/main.tonvel");
    QCOMPARE(*w.model.text("src/main.tonvel"), std::string("a!\xC3\xA9z"));
    QCOMPARE(w.undo.undo_action_name(), QString("Insert bang"));
    w.undo.undo();
    QCOMPARE(*w.model.text("src/main.tonvel"), std::string("a\xC3\xA9z"));
    QVERIFY(!w.undo.can_redo());
  }

  void addSourceNamesSelectsAndRefuses() {
    Window w;
    QCOMPARE(w.model.add_source("My Song!"), std::optional<std::string>("src/my_song_.tonvel"));
    QCOMPARE(*w.model.text("src/my_song_.tonvel"), std::string("// my_song_\n"));
    QCOMPARE(w.model.selected_source(), std::string("src/my_song_.tonvel"));
    QVERIFY(!w.model.compile_pending());
    QVERIFY(!w.undo.can_undo());
    QCOMPARE(w.model.add_source("My Song!"), std::optional<std::string>());
    QCOMPARE(w.model.add_source("Étude"), std::optional<std::string>("src/étude.tonvel"));
    QCOMPARE(w.model.add_source("9lives"), std::optional<std::string>());
    QCOMPARE(w.model.add_source(std::string(600, 'a')), std::optional<std::string>());
    QCOMPARE(w.model.source_paths(),
             (std::vector<std::string>{"src/main.tonvel", "src/my_song_.tonvel", "src/étude.tonvel"}));
  }

  void addSourceAndSaveInstrumentOutsideAProjectAnswerNone() {
    FakeAudio audio;
    ManualScheduler clock;
    TonvelDocument single("play C4\n", false);
    DocumentModel model(single, audio, clock);
    QCOMPARE(model.add_source("verse"), std::optional<std::string>());
    QCOMPARE(model.save_instrument("Pad", "x"), std::optional<std::string>());
    QCOMPARE(model.bundle().sources.size(), std::size_t{1});
    QCOMPARE(model.revision(), std::int64_t{0});
  }

  void removeSourceFallsBackToMainAndUndoBringsTheTextBack() {
    Window w;
    w.model.add_source("verse");
    w.model.remove_source("src/main.tonvel");
    QVERIFY(w.model.text("src/main.tonvel").has_value());
    w.model.remove_source("src/verse.tonvel");
    QVERIFY(!w.model.text("src/verse.tonvel"));
    QCOMPARE(w.model.selected_source(), std::string("src/main.tonvel"));
    QVERIFY(w.model.compile_pending());
    w.undo.undo();
    QCOMPARE(*w.model.text("src/verse.tonvel"), std::string("// verse\n"));
    QCOMPARE(w.model.selected_source(), std::string("src/main.tonvel"));
    QVERIFY(!w.undo.can_redo());
  }

  void saveInstrumentKeepsTheNameAndMakesOneStep() {
    Window w;
    QCOMPARE(w.model.save_instrument("Pad_2", "pad"), std::optional<std::string>("instruments/Pad_2.tonvelinstrument"));
    QCOMPARE(w.undo.undo_action_name(), QString("Save Instrument"));
    const std::int64_t rev = w.model.revision();
    QCOMPARE(w.model.save_instrument("Pad_2", "pad"), std::optional<std::string>("instruments/Pad_2.tonvelinstrument"));
    QCOMPARE(w.model.revision(), rev);
    QCOMPARE(w.model.save_instrument(std::string(65, 'a'), "x"), std::optional<std::string>());
    QVERIFY(!w.model.compile_pending());
    w.undo.undo();
    QVERIFY(w.model.project_instruments().empty());
    QVERIFY(!w.undo.can_redo());
  }

  void revealMapsTheCompileNameAndIgnoresOtherFiles() {
    FakeAudio audio;
    ManualScheduler clock;
    TonvelDocument single("x\n", false);
    DocumentModel model(single, audio, clock);
    model.set_file_url(std::filesystem::path("/music/song.tonvel"));
    QCOMPARE(model.compile_name(), std::string("song.tonvel"));
    model.reveal("std.music", 0, 1);
    QVERIFY(!model.reveal_request());
    model.reveal("song.tonvel", 1, 2);
    QVERIFY(model.reveal_request());
    QCOMPARE(model.reveal_request()->path, std::string("src/main.tonvel"));
    const auto first = *model.reveal_request();
    model.reveal("song.tonvel", 1, 2);
    QVERIFY(model.reveal_request()->token != first.token);
  }

  void jumpToDefinitionRevealsALocalPatternButNotTheStandardLibrary() {
    Window w;
    const std::string source =
        "import std.music\n\npattern riff(root) {\n    play root duration 1/4\n}\n\n"
        "composition \"x\" {\n    instrument a: GrandPiano {\n        riff(C4)\n    }\n}\n";
    w.model.set_text(source, "src/main.tonvel");
    w.model.set_cursor_offset(static_cast<std::int64_t>(source.find("riff(C4)")) + 1);
    bool done = false;
    w.model.jump_to_definition([&] { done = true; });
    QVERIFY(wait_until([&] { return done; }));
    QVERIFY(w.model.reveal_request().has_value());
    QCOMPARE(w.model.reveal_request()->path, std::string("src/main.tonvel"));
    QCOMPARE(w.model.reveal_request()->utf8_start, static_cast<std::int64_t>(source.find("riff(root)")));
    // A name defined in a standard module is not shown.
    const auto first = *w.model.reveal_request();
    w.model.set_cursor_offset(static_cast<std::int64_t>(source.find("GrandPiano")) + 1);
    done = false;
    w.model.jump_to_definition([&] { done = true; });
    QVERIFY(wait_until([&] { return done; }));
    QVERIFY(*w.model.reveal_request() == first);
  }

  void aScratchModelEditsWithoutADocument() {
    FakeAudio audio;
    ManualScheduler clock;
    DocumentModel model(std::string("play C4\n"), audio, clock);
    QVERIFY(!model.is_project());
    QCOMPARE(model.selected_source(), std::string("src/main.tonvel"));
    QCOMPARE(model.compile_name(), std::string("main.tonvel"));
    model.set_text("play D4\n", "src/main.tonvel");
    QCOMPARE(model.revision(), std::int64_t{1});
    QCOMPARE(model.title(), std::string("Untitled"));
  }

  void modifiedFollowsTheRevisionOfTheLastSave() {
    Window w;
    QSignalSpy spy(&w.model, &DocumentModel::modifiedChanged);
    QVERIFY(!w.model.is_modified());
    w.model.replace_text("x\n", "src/main.tonvel", "Edit");
    QVERIFY(w.model.is_modified());
    w.model.mark_saved();
    QVERIFY(!w.model.is_modified());
    w.undo.undo();
    // Undoing is a change too: the text on disk is the saved one no more.
    QVERIFY(w.model.is_modified());
    QCOMPARE(spy.count(), 3);
  }
};

TONVEL_QT_TEST(SourceEditsTest)
#include "source_edits_test.moc"

/*
 * Exercises the DocumentProject that a test window's model exposes, driving it through the model's
 * source edits and the window's undo manager. Each edit should bump the revision by one and emit
 * revision and bundle signals, with the document's snapshot sharing the very text objects of the
 * project's bundle. Package and lone-file windows differ in source order, compile name and cache
 * folder. The modified flag is compared against the revision of the last save, so undoing past a
 * save counts as a change.
 */
#include <QSignalSpy>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"

using namespace tonvel_ui::models;
using namespace tonvel_ui::models::testing;

class DocumentProjectTest : public QObject {
  Q_OBJECT

 private slots:
  void everyChangeReachesTheContentBoxSharingTheTexts() {
    TestWindow w;
    QSignalSpy revisions(&w.project(), &DocumentProject::revisionChanged);
    QSignalSpy bundles(&w.project(), &DocumentProject::bundleChanged);
    w.model.sources().set_text("a\n", "src/main.tonvel");
    QVERIFY(w.model.sources().add_source("verse"));
    // Two changes, a text set and a source added, give revision 2, with one signal of each kind
    // per change.
    QCOMPARE(w.project().revision(), std::int64_t{2});
    QCOMPARE(revisions.count(), 2);
    QCOMPARE(bundles.count(), 2);
    // The box holds the model's very texts, not copies of them.
    const DocumentContent box = w.document.snapshot();
    QVERIFY(box.is_project);
    // Comparing the `.get()` pointers, not the strings, is what proves the snapshot shares storage
    // with the project.
    for (const auto& [path, text] : w.project().bundle().sources) QCOMPARE(box.bundle.sources.at(path).get(), text.get());
  }

  void derivedValuesOfAPackageAndOfALoneFile() {
    TestWindow package;
    QVERIFY(package.model.sources().add_source("b"));
    QVERIFY(package.model.sources().add_source("a"));
    // `b` was added before `a`, yet the list stays main first and then sorted by name.
    QCOMPARE(package.project().source_paths(),
             (std::vector<std::string>{"src/main.tonvel", "src/a.tonvel", "src/b.tonvel"}));
    package.project().set_file_url(std::filesystem::path("/songs/Song.tonvelproject"));
    QCOMPARE(package.project().compile_name(), std::string("src/main.tonvel"));
    // A package's cache folder is named after its manifest id.
    QCOMPARE(package.project().cache_directory().filename().string(), package.project().bundle().manifest.id.text());

    TestWindow single(TonvelDocument("play C4\n", false));
    QVERIFY(!single.project().is_project());
    // With no file URL yet, a lone file compiles as `main.tonvel`; once it has one, it compiles
    // under the file's own name.
    QCOMPARE(single.project().compile_name(), std::string("main.tonvel"));
    single.project().set_file_url(std::filesystem::path("/music/song.tonvel"));
    QCOMPARE(single.project().compile_name(), std::string("song.tonvel"));
    // A lone file's caches belong to the window's scratch id.
    QCOMPARE(single.project().cache_directory().filename().string(), single.project().scratch_id().text());
  }

  void aScratchModelEditsWithoutADocument() {
    FakeAudio audio;
    ManualScheduler clock;
    ManualExecutor executor;
    DocumentModel model(std::string("play C4\n"), {audio, clock, executor, std::make_unique<FakeCompiler>()});
    QVERIFY(!model.project().is_project());
    QCOMPARE(model.sources().selected_source(), std::string("src/main.tonvel"));
    model.sources().set_text("play D4\n", "src/main.tonvel");
    // Built from a plain string, one edit takes the revision from 0 to 1.
    QCOMPARE(model.project().revision(), std::int64_t{1});
    QCOMPARE(model.compile_cycle().title(), std::string("Untitled"));
  }

  void modifiedFollowsTheRevisionOfTheLastSave() {
    TestWindow w;
    QSignalSpy spy(&w.project(), &DocumentProject::modifiedChanged);
    QVERIFY(!w.project().is_modified());
    w.model.sources().replace_text("x\n", "src/main.tonvel", "Edit");
    QVERIFY(w.project().is_modified());
    w.project().mark_saved();
    QVERIFY(!w.project().is_modified());
    w.undo.undo();
    // Undoing is a change too: the text on disk is the saved one no more.
    QVERIFY(w.project().is_modified());
    // Three flips of modified: the edit sets it, the save clears it, the undo sets it again.
    QCOMPARE(spy.count(), 3);
  }

  void withoutAnUndoManagerEditsMakeNoSteps() {
    TestWindow w;
    w.model.set_undo_manager(nullptr);
    w.model.sources().replace_text("x\n", "src/main.tonvel", "Edit");
    // The edit still lands in the text; only the undo step is skipped.
    QCOMPARE(*w.project().text("src/main.tonvel"), std::string("x\n"));
    QVERIFY(!w.undo.can_undo());
  }
};

TONVEL_QT_TEST(DocumentProjectTest)
#include "document_project_test.moc"

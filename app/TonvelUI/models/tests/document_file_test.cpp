/*
 * Checks how TonvelDocument reads and saves content: the starter a new document holds, the size
 * and UTF-8 limits on a single file, opening an old project folder with its warnings, the
 * two-minute spacing of backups, and saves that drop removed sources or write only a single file's
 * text. Backups are written under XDG_DATA_HOME, so the test points it at its own temporary
 * folder, and in one case at a plain file so the backup cannot be written.
 */
#include <QTest>
#include <chrono>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_project/locations.hpp"
#include "tonvel_ui/models/templates.hpp"
#include "tonvel_ui/models/tonvel_document.hpp"

using namespace tonvel_ui::models;
using tonvel_project::testing::TempDir;
using tonvel_project::testing::read_file;
using tonvel_project::testing::write_file;
using tonvel_project::FileNode;
using tonvel_project::Instant;

namespace {

// A fixed base instant plus an offset, so backup spacing can be checked with small second counts.
Instant at_seconds(double s) { return tonvel_project::instant_from_seconds(1'700'000'000.0 + s); }

}  // namespace

class DocumentFileTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before all cases; data_ lives as long as the test object, so the folder outlasts
  // every case.
  void initTestCase() {
    // Backups go to the data folder: keep them in the test's own.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_.path().string()));
  }

  void aNewDocumentHoldsTheStarter() {
    TonvelDocument doc;
    const DocumentContent c = doc.snapshot();
    QVERIFY(c.is_project);
    QCOMPARE(c.bundle.manifest.name, std::string("Untitled"));
    QCOMPARE(c.bundle.main_source(), std::string(templates::kStarter));
    // The starter's length is pinned, so any change to the template text fails here.
    QCOMPARE(templates::kStarter.size(), std::size_t{697});
    QVERIFY(doc.open_warnings().empty());
    QVERIFY(c.bundle.manifest.written_by.starts_with("ZUPH Tonvel "));
  }

  void aSingleFileOpensUpToFourMebibytes() {
    // 4,194,304 bytes is exactly 4 MiB, the largest single file that opens; one byte more is
    // refused with a size message.
    const std::string exact(4'194'304, 'a');
    // A single file opens as a non-project document named after the file's stem, with its text as
    // src/main.tonvel.
    auto ok = TonvelDocument::read(FileNode::file(exact, "song.tonvel"), false);
    QVERIFY(ok.has_value());
    const DocumentContent c = (*ok)->snapshot();
    QVERIFY(!c.is_project);
    QCOMPARE(c.bundle.manifest.name, std::string("song"));
    QCOMPARE(c.bundle.manifest.main, std::string("src/main.tonvel"));

    auto big = TonvelDocument::read(FileNode::file(exact + "a", "song.tonvel"), false);
    QVERIFY(!big.has_value());
    QCOMPARE(big.error().description(), std::string("song.tonvel is larger than this version accepts."));

    // A lone 0xFF byte is not valid UTF-8, so the read fails with NotUtf8.
    auto bad = TonvelDocument::read(FileNode::file("a\xFF", "x.tonvel"), false);
    QVERIFY(!bad.has_value());
    QVERIFY(bad.error().kind == DocumentReadError::Kind::NotUtf8);
  }

  void aFolderIsAlwaysAProjectAndMigrationIsTheLastWarning() {
    TempDir dir;
    const auto pkg = dir / "Old.tonvelproject";
    // A format 1 manifest, so opening adds a warning that the project will be updated on save.
    write_file(pkg / "project.json",
               R"({"format": 1, "id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": "Old", "main": "src/main.tonvel",
                   "created": "2025-03-14T09:26:53Z", "modified": "2025-03-14T09:26:53Z"})");
    write_file(pkg / "src/main.tonvel", "x\n");
    // A source that is not UTF-8 is skipped with a warning instead of failing the open.
    write_file(pkg / "src/bad.tonvel", "\xFF");
    auto snapshot = FileNode::snapshot(pkg);
    QVERIFY(snapshot.has_value());
    auto doc = TonvelDocument::read(*snapshot, false);
    QVERIFY2(doc.has_value(), doc ? "" : doc.error().description().c_str());
    QVERIFY((*doc)->snapshot().is_project);
    const auto& warnings = (*doc)->open_warnings();
    // The skipped file's warning comes first and the migration warning last.
    QCOMPARE(warnings.size(), std::size_t{2});
    QCOMPARE(warnings[0], std::string("Skipped src/bad.tonvel: not valid UTF-8."));
    QCOMPARE(warnings[1], std::string("This project was saved in an older format (1); it will be updated when you save."));
    // Opening the project.json inside the folder opens the project.
    auto again = TonvelDocument::open(pkg / "project.json");
    QVERIFY(again.has_value());
    QVERIFY((*again)->snapshot().is_project);
  }

  void backupsAreSpacedByTwoMinutes() {
    // The first check is due; after that 120 s must pass: 119 s is too early, 120 s is due again.
    ContentBox box(DocumentContent{});
    QVERIFY(box.should_back_up(at_seconds(0), 120));
    QVERIFY(!box.should_back_up(at_seconds(119), 120));
    QVERIFY(box.should_back_up(at_seconds(120), 120));
  }

  void packageSavesKeepOneBackupPerTwoMinutes() {
    TempDir dir;
    TonvelDocument doc;
    double clock = 0;
    doc.set_wall_clock([&] { return at_seconds(clock); });
    const auto pkg = dir / "Song.tonvelproject";
    // The first save, at 0 s, writes the first backup.
    QVERIFY(doc.save(pkg, false).has_value());
    DocumentContent c = doc.snapshot();
    c.bundle.sources["src/main.tonvel"] = share_text("changed\n");
    doc.box().set_content(c);
    // 119 s after the first backup: the save goes through but adds no backup.
    clock = 119;
    QVERIFY(doc.save(pkg, false).has_value());
    // Reads the backups kept for this project's id under the data folder.
    const tonvel_project::BackupStore store(tonvel_project::ProjectLocations(c.bundle.manifest.id).backups, 20);
    QCOMPARE(store.list().size(), std::size_t{1});
    clock = 120;
    // At 120 s a second backup is due.
    QVERIFY(doc.save(pkg, false).has_value());
    QCOMPARE(store.list().size(), std::size_t{2});
    QCOMPARE(read_file(pkg / "src/main.tonvel"), std::string("changed\n"));
  }

  void aSourceAddedAndRemovedBetweenSavesLeavesNoFile() {
    TempDir dir;
    TonvelDocument doc;
    const auto pkg = dir / "Song.tonvelproject";
    DocumentContent c = doc.snapshot();
    c.bundle.sources["src/extra.tonvel"] = share_text("// extra\n");
    doc.box().set_content(c);
    QVERIFY(doc.save(pkg, false).has_value());
    QVERIFY(std::filesystem::exists(pkg / "src/extra.tonvel"));
    // Dropping the source and saving again removes its file from the package.
    c.bundle.sources.erase("src/extra.tonvel");
    doc.box().set_content(c);
    QVERIFY(doc.save(pkg, false).has_value());
    QVERIFY(!std::filesystem::exists(pkg / "src/extra.tonvel"));
  }

  void aSourceFileSavesOnlyItsText() {
    TempDir dir;
    auto doc = TonvelDocument::read(FileNode::file("play C4\n", "song.tonvel"), false);
    QVERIFY(doc.has_value());
    // This save writes just the text: the folder ends with that one file and no package.
    QVERIFY((*doc)->save(dir / "song.tonvel", true).has_value());
    QCOMPARE(read_file(dir / "song.tonvel"), std::string("play C4\n"));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }

  void aBackupThatCannotBeWrittenDoesNotStopTheSave() {
    TempDir dir;
    // A plain file where the data folder should be makes writing the backup fail.
    write_file(dir / "blocked", "a file where the data folder should be");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "blocked").string()));
    TonvelDocument doc;
    const bool saved = doc.save(dir / "Song.tonvelproject", false).has_value();
    // Restored before the checks, so a failing QVERIFY cannot leave the blocked folder set for
    // later cases.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_.path().string()));
    QVERIFY(saved);
    QVERIFY(std::filesystem::exists(dir / "Song.tonvelproject/project.json"));
  }

 private:
  // Temporary data folder for backups, shared by all cases of this test.
  TempDir data_;
};

TONVEL_QT_TEST(DocumentFileTest)
#include "document_file_test.moc"

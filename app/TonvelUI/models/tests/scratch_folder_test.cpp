// The private scratch folder: made on first need with owner-only access,
// never made again under a name that was used, and removed without
// following the links that end up inside it.

#include <QTest>
#include <filesystem>
#include <fstream>

#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/scratch_folder.hpp"

using tonvel_ui::models::ScratchFolder;
using tonvel_project::testing::TempDir;

class ScratchFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void madeOnFirstNeedAndPrivate() {
    TempDir temp;
    std::filesystem::path made;
    {
      ScratchFolder folder(temp / "missing parent", "tonvel-x-");
      QVERIFY(!std::filesystem::exists(folder.path()));
      QVERIFY(folder.make());
      made = folder.path();
      QCOMPARE(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
               std::filesystem::perms::owner_all);
      // Made once; a second call keeps it and its contents.
      std::ofstream(made / "a.wav") << "x";
      QVERIFY(folder.make());
      QCOMPARE(folder.path(), made);
      QVERIFY(std::filesystem::exists(made / "a.wav"));
    }
    QVERIFY(!std::filesystem::exists(made));
  }

  void removalFollowsNoLinkAndANameIsNeverUsedTwice() {
    TempDir temp;
    const std::filesystem::path outside = temp / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    ScratchFolder folder(temp.path(), "tonvel-x-");
    QVERIFY(folder.make());
    const std::filesystem::path first = folder.path();
    std::filesystem::create_directory_symlink(outside, first / "link");
    std::filesystem::create_symlink(outside / "keep.txt", first / "file-link");
    folder.remove();
    QVERIFY(!std::filesystem::exists(first));
    QVERIFY(std::filesystem::exists(outside / "keep.txt"));

    // Someone puts a folder of their own where the old one was: it is not
    // taken over.
    std::filesystem::create_directory(first);
    QVERIFY(folder.make());
    QVERIFY(folder.path() != first);
    QCOMPARE(folder.path().parent_path(), temp.path());

    // The folder went away under its owner: the next one has a new name.
    const std::filesystem::path second = folder.path();
    std::filesystem::remove(second);
    QVERIFY(folder.make());
    QVERIFY(folder.path() != second);
  }

  void aParentThatCannotHoldFoldersGivesTheReason() {
    TempDir temp;
    std::ofstream(temp / "file") << "x";
    ScratchFolder folder(temp / "file", "tonvel-x-");
    std::string reason;
    QVERIFY(!folder.make(&reason));
    QVERIFY(!reason.empty());
    QVERIFY(!folder.made());
  }
};

TONVEL_QT_TEST(ScratchFolderTest)
#include "scratch_folder_test.moc"

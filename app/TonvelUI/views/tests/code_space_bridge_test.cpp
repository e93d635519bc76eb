// The code workspace over the library's own compiler session: a fix chosen
// in the console edits the source, reloads the editor where the caret was
// and undoes in one step named after the fix; a diagnostic of another
// source leads to that source's tab and range.

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"
#include "tonvel_ui/views/code/code_space.hpp"
#include "tonvel_ui/views/code/console_view.hpp"
#include "tonvel_ui/views/code/diagnostic_row.hpp"
#include "tonvel_ui/views/code/source_tab.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::BridgeWindow;
using models::testing::compile_and_wait;

namespace {

const std::string kPitchClassPiece =
    "tonvel 0.1\ncomposition \"t\" {\ninstrument lead: synth {\nplay C\n}\n}\n";

struct BridgeSpaceRig {
  BridgeSpaceRig() {
    // The model records its edits on this undo manager, which the tests read back by step name and
    // undo. It is set before the workspace exists, so every fix the console applies lands on it.
    w.model.set_undo_manager(&undo);
    // The members are declared in this order so they are destroyed in reverse. The window and the
    // CodeSpace it owns go first, then the bridge window and its model, then the undo manager and
    // the settings. Nothing is destroyed while something still reads it.
    space = new CodeSpace(w.model, settings);
    window.setCentralWidget(space);
    window.resize(900, 700);
    window.show();
  }
  // The destructor body runs before any member is destroyed, so the model closes while the
  // workspace and the window still exist.
  ~BridgeSpaceRig() { w.model.close(); }

  // Turns a diagnostic code into its console row. The console lists conflicts first, so with one
  // conflict, diagnostic index 2 is row 3. The first match wins, and -1 means no diagnostic
  // carries the code.
  int row_of_code(const std::string& code) const {
    const auto& diagnostics = w.model.compile_cycle().diagnostics();
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
      if (diagnostics[i].code == code) return static_cast<int>(w.model.compile_cycle().conflicts().size() + i);
    }
    return -1;
  }

  models::MemorySettings settings;
  models::UndoManager undo;
  BridgeWindow w;
  QMainWindow window;
  CodeSpace* space;
};

}  // namespace

class CodeSpaceBridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void aFixFromTheConsoleEditsReloadsAndUndoesInOneStep() {
    BridgeSpaceRig rig;
    const std::string main = rig.w.model.project().main_path();
    // The piece becomes the main source. Its "play C" has no octave, so the compile is expected to
    // fail and compile_and_wait returns false.
    rig.w.model.sources().replace_text(kPitchClassPiece, main, "Replace");
    QVERIFY(!compile_and_wait(rig.w.model));
    const int row = rig.row_of_code("T3004");
    QVERIFY2(row >= 0, "the compile names the pitch class");
    // The row doubles here as a diagnostic index. That matches only while the compile reports no
    // conflicts, because row_of_code adds their count.
    const auto fix = rig.w.model.compile_cycle().diagnostics()[static_cast<std::size_t>(row)].fix;
    QVERIFY(fix.has_value());

    // The caret sits in the first line, before the fix's place; the click
    // takes it to the end of the replacement.
    CodeEditor& editor = rig.space->editor();
    QTextCursor caret = editor.textCursor();
    // Position 3 lies inside "tonvel 0.1", on the first line and before the place the fix edits.
    caret.setPosition(3);
    editor.setTextCursor(caret);

    QListView& list = rig.space->console().list();
    const QModelIndex index = list.model()->index(row, 0);
    // The delegate derives the button's rectangle from the row's rectangle. An empty rectangle
    // would mean the row offers no fix button.
    const QRect button = rig.space->console().row_delegate().fix_button_rect(list.visualRect(index), index);
    QVERIFY(!button.isEmpty());
    // The click lands at the button's centre in viewport coordinates, where the list, not a child
    // widget, receives it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, button.center());

    const std::string fixed = "tonvel 0.1\ncomposition \"t\" {\ninstrument lead: synth {\nplay C4\n}\n}\n";
    QCOMPARE(*rig.w.model.project().text(main), fixed);
    QCOMPARE(editor.text(), fixed);
    // The caret is expected at fix->start plus the replacement's length, just past the inserted
    // text and not where it was placed before.
    QCOMPARE(editor.textCursor().position(), static_cast<int>(fix->start + fix->replacement.size()));
    // One undo step, named after the fix's title, covers the whole edit.
    QCOMPARE(rig.undo.undo_action_name(), QString::fromStdString(fix->title));
    // The fix compiles clean.
    QVERIFY(compile_and_wait(rig.w.model));
    QCOMPARE(rig.row_of_code("T3004"), -1);

    // A single undo restores both the model's text and the editor's text.
    rig.undo.undo();
    QCOMPARE(*rig.w.model.project().text(main), kPitchClassPiece);
    QCOMPARE(editor.text(), kPitchClassPiece);
  }

  // The same fix by the keys alone: the row chosen with the arrow keys and
  // Space, Tab to its fix, Return.
  void aFixChosenByKeysEditsAndUndoesInOneStep() {
    BridgeSpaceRig rig;
    // Focus moves by keys only inside the active window, so the window is activated and waited on
    // first.
    QApplication::setActiveWindow(&rig.window);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    const std::string main = rig.w.model.project().main_path();
    rig.w.model.sources().replace_text(kPitchClassPiece, main, "Replace");
    QVERIFY(!compile_and_wait(rig.w.model));
    const int row = rig.row_of_code("T3004");
    QVERIFY(row >= 0);
    const auto fix = rig.w.model.compile_cycle().diagnostics()[static_cast<std::size_t>(row)].fix;
    QVERIFY(fix.has_value());

    QListView& list = rig.space->console().list();
    list.setFocus();
    // The list, taking the keys, makes its first row current.
    for (int i = 0; i < row; ++i) QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Space);
    QCOMPARE(list.currentIndex().row(), row);
    QVERIFY(list.selectionModel()->isSelected(list.currentIndex()));
    QVERIFY(list.hasFocus());
    // Tab leaves the list for the chosen row's fix button, and the test finds that button by its
    // object name.
    QTest::keyClick(&list, Qt::Key_Tab);
    QWidget* button = QApplication::focusWidget();
    QVERIFY(button && button->objectName() == QStringLiteral("diagnostic-fix"));
    QTest::keyClick(button, Qt::Key_Return);

    const std::string fixed = "tonvel 0.1\ncomposition \"t\" {\ninstrument lead: synth {\nplay C4\n}\n}\n";
    QCOMPARE(*rig.w.model.project().text(main), fixed);
    QCOMPARE(rig.space->editor().text(), fixed);
    QCOMPARE(rig.undo.undo_action_name(), QString::fromStdString(fix->title));
    rig.undo.undo();
    QCOMPARE(*rig.w.model.project().text(main), kPitchClassPiece);
  }

  void choosingADiagnosticOfAnotherSourceSwitchesTheTab() {
    BridgeSpaceRig rig;
    const std::string main = rig.w.model.project().main_path();
    // src/b.tonvel refers to the unknown name "nosuch". Main imports b and calls riff(), so the
    // failing diagnostic belongs to b while main is the selected source.
    rig.w.model.sources().set_text("tonvel 0.1\npattern riff() {\n    play nosuch\n}\n", "src/b.tonvel");
    rig.w.model.sources().replace_text(
        "tonvel 0.1\nimport b\ncomposition \"t\" {\ninstrument lead: synth {\nriff()\n}\n}\n", main, "Replace");
    rig.w.model.sources().set_selected_source(main);
    QVERIFY(!compile_and_wait(rig.w.model));
    const auto& diagnostics = rig.w.model.compile_cycle().diagnostics();
    int row = -1;
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
      // The loop does not stop early, so the last diagnostic of src/b.tonvel wins. Its row is
      // offset by the number of conflicts listed above it.
      if (diagnostics[i].file == "src/b.tonvel") row = static_cast<int>(rig.w.model.compile_cycle().conflicts().size() + i);
    }
    // On failure, the message shows the first diagnostic's file, or says there are none.
    QVERIFY2(row >= 0, diagnostics.empty() ? "no diagnostics" : diagnostics.front().file.c_str());
    // Subtracting the conflict count turns the console row back into a diagnostic index.
    const auto d = diagnostics[static_cast<std::size_t>(row) - rig.w.model.compile_cycle().conflicts().size()];

    QListView& list = rig.space->console().list();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 0)).center());
    QCOMPARE(rig.w.model.sources().selected_source(), std::string("src/b.tonvel"));
    // Only the tab of src/b.tonvel is checked after the click.
    for (SourceTabButton* tab : rig.space->tabs()) QCOMPARE(tab->isChecked(), tab->tab().path == "src/b.tonvel");
    CodeEditor& editor = rig.space->editor();
    const QTextCursor selection = editor.textCursor();
    // The editor selects the diagnostic's start-to-end range in the newly shown source.
    QCOMPARE(selection.selectionStart(), static_cast<int>(d.start));
    QCOMPARE(selection.selectionEnd(), static_cast<int>(d.end));
  }
};

TONVEL_QT_TEST(CodeSpaceBridgeTest)
#include "code_space_bridge_test.moc"

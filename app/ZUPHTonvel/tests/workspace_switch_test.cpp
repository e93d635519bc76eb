// What a trip to another workspace and back keeps: the undo history of the
// typing (whose steps act on the document's text, not on the editor that
// made them) in order with the document's own steps, and the editor's
// caret, selection and scroll in each source.

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"
#include "tonvel_ui/views/code/code_space.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::views::CodeEditor;
using tonvel_ui::views::CodeSpace;

namespace {

CodeEditor& switched_editor(DocumentWindow* w) {
  auto* code = qobject_cast<CodeSpace*>(w->root().workspace());
  if (!code) qFatal("the code workspace is not shown");
  return code->editor();
}

// A key as the person presses it, wherever the focus is.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// There to every other workspace and back, by the shortcuts.
void tour(DocumentWindow* w) {
  for (int i = 2; i <= 9; ++i) {
    press(static_cast<Qt::Key>(Qt::Key_0 + i), Qt::ControlModifier);
    QCOMPARE(static_cast<int>(w->root().model().space()), i - 1);
    press(Qt::Key_1, Qt::ControlModifier);
  }
}

}  // namespace

class WorkspaceSwitchTest : public QObject {
  Q_OBJECT

 private slots:
  void theTypingsHistoryOutlivesTheEditorThatMadeIt() {
    tonvel_testing::TempDir dir;
    const auto file = dir.path() / "messy.tonvel";
    const std::string messy = "composition   \"a\" {\n}\n";
    const std::string canonical = "composition \"a\" {\n}\n";
    std::ofstream(file) << messy;
    Shell shell;
    DocumentWindow* w = shell.open(file);
    QVERIFY(w);
    auto& model = w->root().model();
    const std::string main = model.project().main_path();
    const auto text = [&] { return *model.project().text(main); };

    w->action("format")->trigger();
    QCOMPARE(text(), canonical);
    QVERIFY(switched_editor(w).hasFocus());
    press(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&switched_editor(w), "xyz");
    QCOMPARE(text(), canonical + "xyz");

    tour(w);
    QVERIFY(w->action("undo")->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(), canonical);
    QCOMPARE(switched_editor(w).text(), canonical);
    tour(w);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(), messy);
    QCOMPARE(switched_editor(w).text(), messy);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(text(), canonical);
    tour(w);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(text(), canonical + "xyz");
    QCOMPARE(switched_editor(w).text(), canonical + "xyz");
    QVERIFY(!w->action("redo")->isEnabled());

    // New typing after an undo is a step of its own, and it clears the redo.
    press(Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClicks(&switched_editor(w), "q");
    QVERIFY(!w->action("redo")->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(), canonical);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(), messy);
  }

  // Undo and redo put the caret where they changed the text: in the editor
  // that typed it, and in the one made again after another workspace, with
  // the undo pressed there or in the other workspace.
  void theCaretGoesToTheUndoneChange() {
    Shell shell;
    DocumentWindow* w = shell.window();
    const auto footer = [&] {
      auto* label = w->root().workspace()->findChild<QLabel*>(QStringLiteral("caret-position"));
      return label ? label->text() : QString();
    };
    // Typing at the end of the third line, "import std.effects".
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_End);
    const int typed_at = switched_editor(w).textCursor().position();
    QTest::keyClicks(&switched_editor(w), "xyz");
    const std::string typed = switched_editor(w).text();

    enum class Trip { none, before_undo, around_undo };
    for (Trip trip : {Trip::none, Trip::before_undo, Trip::around_undo}) {
      // The caret elsewhere, at the end of the text.
      press(Qt::Key_End, Qt::ControlModifier);
      QVERIFY(switched_editor(w).textCursor().position() > typed_at + 3);
      if (trip == Trip::before_undo) tour(w);
      if (trip == Trip::around_undo) press(Qt::Key_3, Qt::ControlModifier);
      // The views a switch let go are gone before the next key, as the
      // event loop deletes them.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      press(Qt::Key_Z, Qt::ControlModifier);
      if (trip == Trip::around_undo) press(Qt::Key_1, Qt::ControlModifier);
      QCoreApplication::processEvents();
      CodeEditor& editor = switched_editor(w);
      QVERIFY(editor.hasFocus());
      QCOMPARE(editor.text().size(), typed.size() - 3);
      QCOMPARE(editor.textCursor().position(), typed_at);
      QVERIFY(!editor.textCursor().hasSelection());
      QVERIFY2(footer().startsWith(QStringLiteral("Ln 3, Col 19")), qPrintable(footer()));

      // Redo: after the typing it puts back.
      press(Qt::Key_End, Qt::ControlModifier);
      press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      QCOMPARE(switched_editor(w).text(), typed);
      QCOMPARE(switched_editor(w).textCursor().position(), typed_at + 3);
      QVERIFY2(footer().startsWith(QStringLiteral("Ln 3, Col 22")), qPrintable(footer()));
    }
  }

  void theCaretSelectionAndScrollComeBackWithTheEditor() {
    Shell shell;
    DocumentWindow* w = shell.window();
    CodeEditor& before = switched_editor(w);
    press(Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) press(Qt::Key_Up);
    for (int i = 0; i < 3; ++i) press(Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(before.textCursor().hasSelection());
    const int anchor = before.textCursor().anchor();
    const int caret = before.textCursor().position();
    const int scrolled = before.verticalScrollBar()->value();
    QVERIFY2(scrolled > 0, "the text must be longer than the editor");

    press(Qt::Key_3, Qt::ControlModifier);
    press(Qt::Key_1, Qt::ControlModifier);
    CodeEditor& after = switched_editor(w);
    QCoreApplication::processEvents();
    QCOMPARE(after.textCursor().anchor(), anchor);
    QCOMPARE(after.textCursor().position(), caret);
    QCOMPARE(after.verticalScrollBar()->value(), scrolled);
    QVERIFY(after.hasFocus());
    // The footer tells where the caret came back to.
    auto* footer_caret = w->root().workspace()->findChild<QLabel*>(QStringLiteral("caret-position"));
    QVERIFY(footer_caret);
    QVERIFY2(footer_caret->text().startsWith(QStringLiteral("Ln %1,").arg(after.textCursor().blockNumber() + 1)),
             qPrintable(footer_caret->text()));

    // Scrolled away from the caret, the scroll is what comes back.
    after.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    press(Qt::Key_2, Qt::ControlModifier);
    press(Qt::Key_1, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(switched_editor(w).verticalScrollBar()->value(), 0);
    QCOMPARE(switched_editor(w).textCursor().position(), caret);
  }
};

TONVEL_QT_TEST(WorkspaceSwitchTest)
#include "workspace_switch_test.moc"

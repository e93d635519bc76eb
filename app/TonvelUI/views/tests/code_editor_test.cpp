// The code editor as a composer uses it: edits reported once each, loads
// and restyles silent, the window's history for undo, command keys left to
// the window, completions, reveals and colours.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <array>
#include <QTest>
#include <QTextBlock>

#include "code_editor_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/views/window_shortcuts.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::views::testing;

class CodeEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void eachEditingKeyIsOneChange() {
    struct Case {
      const char* name;
      std::string text;
      int caret;
      int anchor;
      std::function<void(QWidget*)> keys;
      std::string result;
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      return [k, mods](QWidget* w) { QTest::keyClick(w, k, mods); };
    };
    const std::vector<Case> cases{
        {"typing", "ab", 1, -1, [](QWidget* w) { QTest::keyClick(w, 'x'); }, "axb"},
        {"Return keeps the indentation", "    a", 5, -1, key(Qt::Key_Return), "    a\n    "},
        {"Shift+Return is Return", "f(", 2, -1, key(Qt::Key_Return, Qt::ShiftModifier), "f(\n    "},
        {"Enter is Return", "  x", 3, -1, key(Qt::Key_Enter, Qt::KeypadModifier), "  x\n  "},
        {"Tab", "ab", 2, -1, key(Qt::Key_Tab), "ab  "},
        {"Tab over lines", "a\nb", 3, 0, key(Qt::Key_Tab), "    a\n    b"},
        {"Backtab", "      a", 7, -1, key(Qt::Key_Backtab, Qt::ShiftModifier), "  a"},
        {"closing brace steps left", "{\n        ", 10, -1, [](QWidget* w) { QTest::keyClick(w, '}'); }, "{\n    }"},
        {"closing brace elsewhere", "  a", 3, -1, [](QWidget* w) { QTest::keyClick(w, '}'); }, "  a}"},
    };
    for (const Case& c : cases) {
      EditorHarness h;
      h.show();
      h.load(c.text);
      h.clock.advance(1);
      h.place_caret(c.caret, c.anchor);
      QVERIFY2(h.changes.empty(), c.name);
      c.keys(h.editor);
      QVERIFY2(h.changes.size() == 1, c.name);
      QCOMPARE(h.changes.back(), c.result);
      QCOMPARE(h.editor->text(), c.result);
      // The restyle after the burst reports nothing.
      h.clock.advance(CodeEditor::kRestyleDelay);
      QVERIFY2(h.changes.size() == 1, c.name);
      QVERIFY2(h.undo.can_undo(), c.name);
    }
  }

  void commandKeysReachTheWindow() {
    EditorHarness h;
    int metronome = 0;
    int play = 0;
    auto* metronome_action = new QAction("Metronome", &h.window);
    metronome_action->setShortcut(QKeySequence("Ctrl+K"));
    h.window.addAction(metronome_action);
    QObject::connect(metronome_action, &QAction::triggered, [&] { ++metronome; });
    auto* play_action = new QAction("Play", &h.window);
    play_action->setShortcut(QKeySequence("Ctrl+Return"));
    h.window.addAction(play_action);
    QObject::connect(play_action, &QAction::triggered, [&] { ++play; });
    h.show();
    QCOMPARE(h.editor->objectName(), QString("code-editor"));
    QCOMPARE(h.editor->accessibleName(), QString("Tonvel source"));
    h.load("let x = 1\nlet y = 2");
    h.place_caret(0);
    // Ctrl+K would delete to the end of the line in a plain text edit.
    QTest::keyClick(h.editor, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(metronome, 1);
    QTest::keyClick(h.editor, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(play, 1);
    // Command keys without an action here change nothing either.
    for (Qt::Key key : {Qt::Key_B, Qt::Key_E, Qt::Key_L, Qt::Key_Period, Qt::Key_1, Qt::Key_9}) {
      QTest::keyClick(h.editor, key, Qt::ControlModifier);
    }
    QTest::keyClick(h.editor, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(h.editor->text(), std::string("let x = 1\nlet y = 2"));
    QVERIFY(h.changes.empty());
  }

  // The editor asks the command table which keys are the window's: a
  // shortcut moved in the table moves what it lets through.
  void aShortcutMovedInTheTableMovesWhatTheEditorLetsThrough() {
    std::vector<core::CommandRow> moved(core::command_table().begin(), core::command_table().end());
    for (core::CommandRow& row : moved) {
      if (row.command == core::Command::metronome) row.shortcut = "Ctrl+J";
    }
    const QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    const QKeyEvent j(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
    QVERIFY(is_window_shortcut(k));
    QVERIFY(!is_window_shortcut(j));
    QVERIFY(!is_window_shortcut(k, moved));
    QVERIFY(is_window_shortcut(j, moved));
    // The keypad's Enter is Return; undo and the clipboard stay the editor's.
    QVERIFY(is_window_shortcut(QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier)));
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_C, Qt::Key_V, Qt::Key_A}) {
      QVERIFY(!is_window_shortcut(QKeyEvent(QEvent::KeyPress, key, Qt::ControlModifier)));
    }
    QVERIFY(!is_window_shortcut(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier)));
  }

  void undoFollowsTheWindowsHistoryInTimeOrder() {
    EditorHarness h;
    h.show();
    // A model that keeps the text and applies a fix the way the document
    // model does: new text, new token, and an undo step putting the old
    // text back.
    std::string model = "let a = 1";
    h.inputs.on_change = [&](const std::string& text) {
      model = text;
      h.changes.push_back(text);
    };
    const std::function<void(std::string)> replace = [&](std::string text) {
      const std::string before = model;
      model = text;
      h.inputs.text = text;
      h.inputs.external_edit_token = tonvel_project::Uuid::random();
      h.send();
      h.undo.register_undo([&replace, before] { replace(before); });
    };
    h.load(model);
    QVERIFY(!h.undo.can_undo());  // a load is no step

    replace("let b = 1");  // the fix
    h.place_caret(9);
    QTest::keyClicks(h.editor, "23");
    QCOMPARE(model, std::string("let b = 123"));
    QTest::keyClick(h.editor, Qt::Key_Return);
    QCOMPARE(model, std::string("let b = 123\n"));

    QTest::keyClick(h.editor, Qt::Key_Z, Qt::ControlModifier);  // Return
    QCOMPARE(model, std::string("let b = 123"));
    QTest::keyClick(h.editor, Qt::Key_Z, Qt::ControlModifier);  // the typing
    QCOMPARE(model, std::string("let b = 1"));
    QCOMPARE(h.editor->text(), model);
    QTest::keyClick(h.editor, Qt::Key_Z, Qt::ControlModifier);  // the fix
    QCOMPARE(model, std::string("let a = 1"));
    QCOMPARE(h.editor->text(), model);
    QVERIFY(!h.undo.can_undo());

    // Redo walks forward again.
    QTest::keyClick(h.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(h.editor->text(), std::string("let b = 1"));
    QVERIFY(!h.undo.can_redo());  // redoing the fix reloaded the text: the typing went with it

    // Typing, then a reload: the typing's steps go with the old text, the
    // model's stay.
    QTest::keyClick(h.editor, Qt::Key_X);
    QVERIFY(h.undo.can_undo());
    replace("let c = 1");
    h.undo.undo();
    QCOMPARE(h.editor->text(), std::string("let b = 1x"));
    h.undo.undo();
    QCOMPARE(h.editor->text(), std::string("let a = 1"));
    QVERIFY(!h.undo.can_undo());
  }

  // The context menu's Undo and Redo are the window's: enabled as its
  // history allows, and choosing them walks that history.
  void contextMenuUndoAndRedoUseTheWindowsHistory() {
    EditorHarness h;
    h.show();
    h.load("let a = 1");
    h.place_caret(9);
    QTest::keyClick(h.editor, Qt::Key_X);
    QCOMPARE(h.editor->text(), std::string("let a = 1x"));

    // Opens the menu from the keyboard, reads the entry's state and
    // chooses it when it is enabled; returns {found, undo enabled, redo enabled}.
    const auto choose = [&](const char* name) {
      std::array<bool, 3> seen{false, false, false};
      QTimer::singleShot(0, h.editor, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
          if (a->objectName() == QLatin1String("edit-undo")) seen[1] = a->isEnabled();
          if (a->objectName() == QLatin1String("edit-redo")) seen[2] = a->isEnabled();
          if (a->objectName() == QLatin1String(name)) chosen = a;
        }
        seen[0] = chosen != nullptr;
        menu->close();
        if (chosen != nullptr && chosen->isEnabled()) chosen->trigger();
      });
      QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), h.editor->mapToGlobal(QPoint(4, 4)));
      QApplication::sendEvent(h.editor, &event);
      return seen;
    };

    const auto undo_seen = choose("edit-undo");
    QVERIFY(undo_seen[0]);
    QVERIFY(undo_seen[1]);
    QVERIFY(!undo_seen[2]);
    QCOMPARE(h.editor->text(), std::string("let a = 1"));
    QVERIFY(!h.undo.can_undo());
    QVERIFY(h.undo.can_redo());

    const auto redo_seen = choose("edit-redo");
    QVERIFY(redo_seen[0]);
    QVERIFY(!redo_seen[1]);
    QVERIFY(redo_seen[2]);
    QCOMPARE(h.editor->text(), std::string("let a = 1x"));
    QVERIFY(h.undo.can_undo());
  }
};

TONVEL_QT_TEST(CodeEditorTest)
#include "code_editor_test.moc"

#pragma once
// A code editor under test: a manual clock, the window's undo manager, the
// editor in a window of its own, and a record of what it reported.

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <string>
#include <vector>

#include "tonvel_ui/models/undo_manager.hpp"
#include "tonvel_ui/testing/manual_scheduler.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"

namespace tonvel_ui::views::testing {

struct Caret {
  std::int64_t line, column, offset;
  bool operator==(const Caret&) const = default;
};

class EditorHarness {
 public:
  explicit EditorHarness(CodeEditor::Highlight highlight = &tonvel_bridge::TonvelLibrary::highlight)
      : editor(new CodeEditor(clock, std::move(highlight))) {
    window.setCentralWidget(editor);
    window.resize(640, 400);
    editor->set_undo_manager(&undo);
    inputs.path = "src/main.tonvel";
    inputs.on_change = [this](const std::string& text) { changes.push_back(text); };
    inputs.on_cursor = [this](std::int64_t line, std::int64_t column, std::int64_t offset) {
      carets.push_back({line, column, offset});
    };
  }

  // Shows the window and gives the editor the keyboard.
  void show() {
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
  }

  // Loads a text as a new external edit.
  void load(std::string text) {
    inputs.text = std::move(text);
    inputs.external_edit_token = tonvel_project::Uuid::random();
    editor->set_inputs(inputs);
  }
  void send() { editor->set_inputs(inputs); }

  void place_caret(int position, int anchor = -1) {
    QTextCursor c = editor->textCursor();
    c.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0) c.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
  }

  models::ManualScheduler clock;
  models::UndoManager undo;
  QMainWindow window;
  CodeEditor* editor;
  CodeEditor::Inputs inputs;
  std::vector<std::string> changes;
  std::vector<Caret> carets;
};

}  // namespace tonvel_ui::views::testing

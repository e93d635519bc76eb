// The code editor's text: loads, the model's bytes kept exactly, line
// endings as the composer meets them, reveals, caret reports and bad input.

#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include "code_editor_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/views/code/line_gutter.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::views::testing;

namespace {

CodeEditor::Reveal reveal_of(std::string path, std::int64_t start, std::int64_t end) {
  return {std::move(path), start, end, tonvel_project::Uuid::random()};
}

std::pair<int, int> selected(const CodeEditor& editor) {
  const QTextCursor c = editor.textCursor();
  return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

// Pastes text as the clipboard would hand it over.
void paste(CodeEditor& editor, const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  QApplication::clipboard()->setMimeData(data);
  editor.paste();
}

}  // namespace

class CodeEditorTextTest : public QObject {
  Q_OBJECT

 private slots:
  void theModelsBytesComeBackExactly() {
    // CRLF, a lone CR, U+00A0, U+2028, U+2029, a tab, an astral scalar, NUL,
    // a frame mark and a final CRLF.
    const std::string fixture = std::string("a\r\nb\rc\xC2\xA0" "d\xE2\x80\xA8" "e\xE2\x80\xA9" "f\tg\xF0\x9F\x8E\xB5") +
                                '\0' + "h\xEF\xB7\x90i\r\n";
    EditorHarness h;
    h.show();
    h.load(fixture);
    QCOMPARE(h.editor->text(), fixture);
    // Line feeds make the lines: the lone CR, U+2028 and U+2029 do not.
    QCOMPARE(h.editor->document()->blockCount(), 3);
    QTextCursor end = h.editor->textCursor();
    end.movePosition(QTextCursor::End);
    h.editor->setTextCursor(end);
    QTest::keyClick(h.editor, Qt::Key_Z);
    QCOMPARE(h.changes, (std::vector<std::string>{fixture + "z"}));
    // What the clipboard gets is the text too.
    h.editor->selectAll();
    h.editor->copy();
    QCOMPARE(QApplication::clipboard()->text().toStdString(), fixture + "z");
  }

  void aCarriageReturnAndItsLineFeedAreOneLineEnding() {
    EditorHarness h;
    h.show();
    h.load("ab\r\ncd\r\n");
    h.place_caret(0);
    QTest::keyClick(h.editor, Qt::Key_End);
    QCOMPARE(h.editor->textCursor().position(), 2);  // before the CR
    QTest::keyClick(h.editor, Qt::Key_X);
    QCOMPARE(h.changes.back(), std::string("abx\r\ncd\r\n"));
    QTest::keyClick(h.editor, Qt::Key_Right);
    QCOMPARE(h.editor->textCursor().position(), 5);  // start of the next line
    QTest::keyClick(h.editor, Qt::Key_Backspace);
    QCOMPARE(h.changes.back(), std::string("abxcd\r\n"));
    h.place_caret(5);
    QTest::keyClick(h.editor, Qt::Key_Delete);
    QCOMPARE(h.changes.back(), std::string("abxcd"));
    // A click past the end of a CRLF line lands before its CR.
    h.load("ab\r\ncd");
    h.place_caret(3);
    QCOMPARE(h.editor->textCursor().position(), 2);
    QTest::keyClick(h.editor, Qt::Key_Return);
    QCOMPARE(h.changes.back(), std::string("ab\n\r\ncd"));
  }

  void loadsFollowPathAndTokenOnly() {
    EditorHarness h;
    h.show();
    h.load("let alpha = 1");
    h.place_caret(9);
    // A new text alone leaves the editor as it is.
    h.inputs.text = "something else";
    h.send();
    QCOMPARE(h.editor->text(), std::string("let alpha = 1"));
    // A new token reloads and keeps the caret.
    h.load("let beta = 22");
    QCOMPARE(h.editor->text(), std::string("let beta = 22"));
    QCOMPARE(selected(*h.editor), std::make_pair(9, 0));
    // Another path with a shorter text puts the caret at its end.
    h.inputs.path = "src/b.tonvel";
    h.inputs.text = "x";
    h.send();
    QCOMPARE(h.editor->text(), std::string("x"));
    QCOMPARE(selected(*h.editor), std::make_pair(1, 0));
    QVERIFY(h.changes.empty());
    QVERIFY(!h.undo.can_undo());
  }

  void revealsSelectTheirBytes() {
    EditorHarness h;
    h.show();
    // "é" is two bytes and one unit: bytes 4…9 are "ab = 1" at units 3…9.
    h.load("l\xC3\xA9 ab = 1");
    h.inputs.reveal = reveal_of("src/main.tonvel", 5, 7);
    h.send();
    QCOMPARE(selected(*h.editor), std::make_pair(4, 2));
    QCOMPARE(h.editor->extraSelections().size(), 1);  // the range is lit…
    h.clock.advance(CodeEditor::kFlashSeconds);
    QCOMPARE(h.editor->extraSelections().size(), 0);  // …for a moment

    // The same request again does nothing; a new token selects again.
    h.place_caret(0);
    h.send();
    QCOMPARE(selected(*h.editor), std::make_pair(0, 0));
    h.inputs.reveal->token = tonvel_project::Uuid::random();
    h.send();
    QCOMPARE(selected(*h.editor), std::make_pair(4, 2));

    // Past the end clamps; a reversed range is empty at its start.
    for (const auto& [start, end, expected] : {std::tuple{1, 900, std::make_pair(1, 8)},
                                               std::tuple{2, 900, std::make_pair(2, 7)},  // inside é: not snapped
                                               std::tuple{900, 950, std::make_pair(9, 0)},
                                               std::tuple{7, 5, std::make_pair(6, 0)},
                                               std::tuple{-3, 1, std::make_pair(0, 1)}}) {
      h.inputs.reveal = reveal_of("src/main.tonvel", start, end);
      h.send();
      QCOMPARE(selected(*h.editor), expected);
    }

    // A request for another source waits until that source is shown.
    h.place_caret(0);
    h.inputs.reveal = reveal_of("src/b.tonvel", 2, 4);
    h.send();
    QCOMPARE(selected(*h.editor), std::make_pair(0, 0));
    h.inputs.path = "src/b.tonvel";
    h.inputs.text = "let b = 2";
    h.send();
    QCOMPARE(selected(*h.editor), std::make_pair(2, 2));
  }

  void caretReports() {
    EditorHarness h;
    h.show();
    h.load("a\nbc");
    h.place_caret(4);
    QCOMPARE(h.carets.back(), (Caret{2, 3, 4}));
    QCOMPARE(h.editor->gutter().current_line(), 2);
    h.load("x\xC3\xA9y\r\nz");
    h.place_caret(2);
    QCOMPARE(h.carets.back(), (Caret{1, 3, 3}));
    h.place_caret(5);
    QCOMPARE(h.carets.back(), (Caret{2, 1, 6}));
    // A selection reports its start.
    h.place_caret(3, 1);
    QCOMPARE(h.carets.back(), (Caret{1, 2, 1}));
  }

  void badInputNeverBreaksTheText() {
    EditorHarness h;
    h.show();
    tonvel_bridge::TonvelDiagnostic at_end;
    at_end.code = "E0001";
    at_end.file = "src/main.tonvel";
    at_end.start = 1 << 30;
    at_end.end = at_end.start + 5;
    at_end.line = 1;
    h.inputs.diagnostics = {at_end};

    h.load("");  // empty: nothing to underline
    QVERIFY(h.editor->diagnostic_marks().empty());
    QTest::keyClick(h.editor, Qt::Key_Return);
    QTest::keyClick(h.editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(h.editor->text(), std::string("\n"));

    const std::string nul = std::string("let a") + '\0' + "= 1";
    h.load(nul);
    h.clock.advance(1);
    QCOMPARE(h.editor->text(), nul);

    // A pasted lone surrogate is U+FFFD in the editor and in the model.
    h.load("ab");
    h.place_caret(1);
    QString pasted = "x";
    pasted += QChar(0xD800);
    paste(*h.editor, pasted);
    QCOMPARE(h.changes.back(), std::string("ax\xEF\xBF\xBD" "b"));
    QCOMPARE(h.editor->document()->toPlainText(), QString("ax") + QChar(0xFFFD) + "b");

    // A pasted CRLF stays one.
    paste(*h.editor, "\r\n");
    QCOMPARE(h.changes.back(), std::string("ax\xEF\xBF\xBD\r\nb"));

    // A 4 MiB single line with a diagnostic past its end.
    const std::string long_line(std::size_t{4} << 20, 'x');
    h.load(long_line);
    QCOMPARE(h.editor->text(), long_line);
    QCOMPARE(h.editor->diagnostic_marks().size(), std::size_t{1});
    QCOMPARE(h.editor->diagnostic_marks()[0].range.location, std::int64_t{(4 << 20) - 1});
  }
};

TONVEL_QT_TEST(CodeEditorTextTest)
#include "code_editor_text_test.moc"

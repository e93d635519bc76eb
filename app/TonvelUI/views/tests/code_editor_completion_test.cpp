// Completions in the code editor: asked on Escape only, answered by the
// compiler session, late answers dropped; and the find field.

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>
#include <QTest>

#include "code_editor_support.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_ui/views/code/find_field.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using namespace tonvel_ui::views::testing;
using tonvel_bridge::CompletionItem;

namespace {

// The compiler's answer: labels, and for some the text they insert.
std::vector<CompletionItem> answer(std::initializer_list<std::pair<const char*, const char*>> entries) {
  // Each pair becomes one item of kind "function"; the label is always set, while a null second
  // member leaves insert unset, so only some items carry their own insertion text.
  std::vector<CompletionItem> out;
  for (const auto& [label, insert] : entries) {
    CompletionItem& added = out.emplace_back();
    added.label = label;
    added.kind = "function";
    if (insert != nullptr) added.insert = insert;
  }
  return out;
}

// A compiler that keeps each request until the test answers it.
struct HeldRequests {
  // One held request keeps the text, caret offset and reply callback exactly as the editor passed
  // them, so a test can answer requests late, out of order or not at all.
  struct Request {
    std::string text;
    std::int64_t offset;
    CodeEditor::CompletionReply reply;
  };
  std::vector<Request> requests;

  // The completions hook must be installed in the inputs before h.send() hands them to the editor;
  // the hook only records the request and never replies by itself.
  void attach(EditorHarness& h) {
    h.inputs.completions = [this](std::string text, std::int64_t offset, CodeEditor::CompletionReply reply) {
      requests.push_back({std::move(text), offset, std::move(reply)});
    };
    h.send();
  }
};

// A hidden popup counts as showing nothing even if its model still holds an older list. The static
// cast assumes the completer's model is a QStringListModel.
QStringList shown(const CodeEditor& editor) {
  const auto* model = static_cast<const QStringListModel*>(editor.completer().model());
  return editor.completer().popup()->isVisible() ? model->stringList() : QStringList();
}

}  // namespace

class CodeEditorCompletionTest : public QObject {
  Q_OBJECT

 private slots:
  void escapeAsksTheCompilerSession() {
    tonvel_bridge::CompilerSession session;
    EditorHarness h;
    h.inputs.completions = [&session, &h](std::string text, std::int64_t offset, CodeEditor::CompletionReply reply) {
      // The session answers on its worker; the reply is handed back to the
      // main thread.
      auto items = session.completions(std::move(text), offset).get();
      // The queued call makes the reply run later on the editor's event loop rather than inside
      // this hook, which is why the popup is awaited with QTRY_VERIFY instead of being checked at
      // once.
      QMetaObject::invokeMethod(h.editor, [reply, items] { reply(items); }, Qt::QueuedConnection);
    };
    h.show();
    h.load("tonvel 0.1\nimport std.music\npattern p(root) {\n    pl\n}\n");
    // Offset 52 is 11 for "tonvel 0.1\n", plus 17 for "import std.music\n", plus 18 for "pattern
    // p(root) {\n", plus 6 for "    pl".
    h.place_caret(52);  // after "pl"
    QTest::keyClick(h.editor, Qt::Key_Escape);
    QTRY_VERIFY(h.editor->completer().popup()->isVisible());
    const QStringList offered = shown(*h.editor);
    QVERIFY(offered.contains("play"));
    for (const QString& s : offered) QVERIFY2(s.toLower().startsWith("pl"), qPrintable(s));
    QVERIFY(!h.editor->completer().popup()->currentIndex().isValid());  // nothing chosen yet
    // Typing narrows the list; Escape closes it and changes nothing.
    QTest::keyClick(h.editor, Qt::Key_A);
    // After "a" the prefix is "pla", which "play" still matches.
    QVERIFY(shown(*h.editor).contains("play"));
    QTest::keyClick(h.editor->completer().popup(), Qt::Key_Escape);
    QVERIFY(!h.editor->completer().popup()->isVisible());
    QCOMPARE(h.editor->text(), std::string("tonvel 0.1\nimport std.music\npattern p(root) {\n    pla\n}\n"));
  }

  void choosingACandidateReplacesThePartialWordInOneEdit() {
    EditorHarness h([](const std::string&) { return std::vector<tonvel_bridge::SyntaxToken>{}; });
    HeldRequests compiler;
    compiler.attach(h);
    h.show();
    h.load("let x = TR");
    h.place_caret(10);
    QTest::keyClick(h.editor, Qt::Key_Escape);
    QCOMPARE(compiler.requests.size(), std::size_t{1});
    QCOMPARE(compiler.requests[0].offset, std::int64_t{10});
    // Of four items, "tempo" lacks the "TR" prefix, and the two that end up as "track" appear
    // once, with no "track(name)", leaving two entries.
    compiler.requests[0].reply(answer({{"track(name)", "track"}, {"transpose", nullptr}, {"tempo", nullptr}, {"track", nullptr}}));
    QCOMPARE(shown(*h.editor), (QStringList{"track", "transpose"}));
    QAbstractItemView* list = h.editor->completer().popup();
    // With nothing chosen, the first Down selects "track" and the second selects "transpose";
    // Return then replaces "TR" with it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(h.editor->text(), std::string("let x = transpose"));
    // The whole replacement is recorded as a single change, which undo can take back.
    QCOMPARE(h.changes.size(), std::size_t{1});
    QVERIFY(h.undo.can_undo());
  }

  void lateEmptyOrStaleAnswersShowNothing() {
    EditorHarness h([](const std::string&) { return std::vector<tonvel_bridge::SyntaxToken>{}; });
    HeldRequests compiler;
    compiler.attach(h);
    h.show();
    h.load("let x = t");
    h.place_caret(9);
    QTest::keyClick(h.editor, Qt::Key_Escape);
    QTest::keyClick(h.editor, Qt::Key_Escape);
    QCOMPARE(compiler.requests.size(), std::size_t{2});
    // The first request was overtaken by the second Escape, so its answer is dropped.
    compiler.requests[0].reply(answer({{"tempo", nullptr}}));  // overtaken by the second request
    QVERIFY(shown(*h.editor).isEmpty());
    compiler.requests[1].reply({});  // empty
    QVERIFY(shown(*h.editor).isEmpty());
    QTest::keyClick(h.editor, Qt::Key_Escape);
    // The third request was made for "let x = t"; typing "e" makes its answer stale before it
    // arrives.
    QTest::keyClick(h.editor, Qt::Key_E);  // the text changes while the compiler works
    compiler.requests[2].reply(answer({{"tempo", nullptr}}));
    QVERIFY(shown(*h.editor).isEmpty());
    QCOMPARE(h.editor->text(), std::string("let x = te"));
    // Nothing but Escape asks.
    QTest::keyClicks(h.editor, "mp");
    // Typing "mp" sends no request, so the count stays at three.
    QCOMPARE(compiler.requests.size(), std::size_t{3});
  }

  void findFieldSelectsMatches() {
    EditorHarness h([](const std::string&) { return std::vector<tonvel_bridge::SyntaxToken>{}; });
    h.show();
    h.load("play a\nplay b\nrest");
    h.place_caret(0);
    QTest::keyClick(h.editor, Qt::Key_F, Qt::ControlModifier);
    FindField& find = h.editor->find_field();
    QVERIFY(find.isVisible());
    QTest::keyClicks(&find, "pla");
    QCOMPARE(h.editor->textCursor().selectedText(), QString("pla"));
    QCOMPARE(h.editor->textCursor().selectionStart(), 0);
    QTest::keyClick(&find, Qt::Key_Return);
    // Offset 7 is the start of the second "play", after the 7 characters of "play a\n".
    QCOMPARE(h.editor->textCursor().selectionStart(), 7);
    QTest::keyClick(&find, Qt::Key_Return);  // wraps around
    QCOMPARE(h.editor->textCursor().selectionStart(), 0);
    // Shift+Return searches backwards from offset 0, wrapping to the last match at 7.
    QTest::keyClick(&find, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(h.editor->textCursor().selectionStart(), 7);
    // The search text becomes "plax", which matches nothing.
    QTest::keyClicks(&find, "x");
    QVERIFY(!find.found());
    QTest::keyClick(&find, Qt::Key_Escape);
    QVERIFY(!find.isVisible());
    QVERIFY(h.editor->hasFocus());
    QVERIFY(h.changes.empty());
  }
};

TONVEL_QT_TEST(CodeEditorCompletionTest)
#include "code_editor_completion_test.moc"

// Where the keys go in the window as a composer uses it: into the workspace
// a switch shows, into the editor at a fix after a click on its button, to
// completion on Ctrl+Space; the platform's key names in the palette and the
// tooltips; and a lone file named everywhere by the name it was opened by.

#include <QAbstractButton>
#include <QAccessible>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <fstream>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/compiler_artefact.hpp"
#include "tonvel_ui/core/space.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"
#include "tonvel_ui/views/code/code_space.hpp"
#include "tonvel_ui/views/code/console_view.hpp"
#include "tonvel_ui/views/code/diagnostic_row.hpp"
#include "tonvel_ui/views/code/source_tab.hpp"
#include "tonvel_ui/views/compiler_space.hpp"
#include "tonvel_ui/views/palette_view.hpp"
#include "tonvel_ui/views/toolbar_button.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_bridge::DiagnosticSeverity;
using tonvel_bridge::TonvelDiagnostic;
using tonvel_ui::models::testing::with_errors;
using tonvel_ui::views::CodeSpace;

namespace {

CodeSpace* shown_code(DocumentWindow* w) { return qobject_cast<CodeSpace*>(w->root().workspace()); }

bool focus_inside(const QWidget* area) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == area || area->isAncestorOf(focus));
}

TonvelDiagnostic error_in(const std::string& file, std::int64_t start, std::int64_t end) {
  TonvelDiagnostic d;
  d.code = "S2001";
  d.severity = DiagnosticSeverity::Error;
  d.message = "unknown name";
  d.file = file;
  d.start = start;
  d.end = end;
  d.line = 2;
  d.column = 6;
  d.end_line = 2;
  d.end_column = 9;
  return d;
}

// The focus stops Tab reaches in the window, in order, from the widget
// focused now round to it again; a text that Tab moves through link by
// link is one stop. An editor that keeps Tab for itself is left by
// Ctrl+Tab, as its users leave it. A stop reached twice before the round
// closes is listed twice; a round that does not close ends at 800 keys.
QList<QWidget*> tab_round() {
  QList<QWidget*> stops;
  QWidget* first = QApplication::focusWidget();
  QWidget* at = first;
  for (int i = 0; i < 800 && at != nullptr; ++i) {
    if (stops.isEmpty() || stops.back() != at) stops.append(at);
    const auto* editor = qobject_cast<QPlainTextEdit*>(at);
    const bool keeps_tab = editor && !editor->tabChangesFocus() && !editor->isReadOnly();
    QTest::keyClick(at, Qt::Key_Tab, keeps_tab ? Qt::ControlModifier : Qt::NoModifier);
    at = QApplication::focusWidget();
    if (at == first) break;
  }
  return stops;
}

// What a listener hears of a focus stop: its name, or for a text that is
// read (a paragraph with links), its text.
QString heard_at(QWidget* stop) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(stop);
  const QString name = a->text(QAccessible::Name);
  if (!name.isEmpty()) return name;
  if (const auto* text = qobject_cast<QTextEdit*>(stop); text && text->isReadOnly()) {
    QAccessibleTextInterface* t = a->textInterface();
    return t ? t->text(0, t->characterCount()) : QString();
  }
  return {};
}

bool holds_a_link(const QTextEdit& text) {
  for (QTextBlock b = text.document()->begin(); b.isValid(); b = b.next()) {
    for (auto f = b.begin(); !f.atEnd(); ++f) {
      if (f.fragment().charFormat().isAnchor()) return true;
    }
  }
  return false;
}

}  // namespace

class WindowFocusTest : public QObject {
  Q_OBJECT

 private slots:
  // Each switch, by shortcut or by a click on the picker, leaves the focus
  // inside the new workspace; the picker's buttons never take it.
  void theFocusGoesIntoTheWorkspaceASwitchShows() {
    Shell shell;
    DocumentWindow* w = shell.window();
    QVERIFY(focus_inside(w->root().workspace()));
    QVERIFY(shown_code(w)->editor().hasFocus());
    for (int key : {Qt::Key_3, Qt::Key_2, Qt::Key_6, Qt::Key_1}) {
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::ControlModifier);
      QVERIFY2(focus_inside(w->root().workspace()), qPrintable(QString::number(key - Qt::Key_0)));
    }
    QVERIFY(shown_code(w)->editor().hasFocus());
    for (int i : {2, 5, 0}) {
      QAbstractButton* option = w->root().toolbar()->picker_option(i);
      QTest::mouseClick(option, Qt::LeftButton);
      QVERIFY(!option->hasFocus());
      QVERIFY(focus_inside(w->root().workspace()));
    }
  }

  // Tab indents in the editor; Ctrl+Tab and Ctrl+Shift+Tab (however the
  // platform names the shifted key) leave it for the next and the previous
  // control of the window.
  void ctrlTabLeavesTheEditorAndTabIndents() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& editor = shown_code(w)->editor();
    QVERIFY(editor.hasFocus());
    const std::size_t before = editor.text().size();
    QTest::keyClick(&editor, Qt::Key_Tab);
    QVERIFY(editor.hasFocus());
    QVERIFY(editor.text().size() > before);
    const std::size_t indented = editor.text().size();

    QTest::keyClick(&editor, Qt::Key_Tab, Qt::ControlModifier);
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next != nullptr && next != &editor);
    QVERIFY(w->isAncestorOf(next));
    for (auto [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
                                  std::pair{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
      editor.setFocus(Qt::OtherFocusReason);
      QVERIFY(editor.hasFocus());
      QTest::keyClick(&editor, key, modifiers);
      QWidget* previous = QApplication::focusWidget();
      QVERIFY(previous != nullptr && previous != &editor && previous != next);
      QVERIFY(w->isAncestorOf(previous));
    }
    // Leaving typed nothing.
    QCOMPARE(editor.text().size(), indented);
  }

  // The studio's ruler, which assistive technologies adjust, is reached by
  // Tab, and its arrow keys step the playhead by a bar.
  void tabReachesTheRulerWhoseArrowsStepThePlayhead() {
    Shell shell;
    DocumentWindow* w = shell.window();
    tonvel_bridge::Timeline t = tonvel_ui::models::testing::two_tracks(92.5);
    add_bars_at_96_bpm(t);
    QVERIFY(shell.compilers.back()->answer_compile(tonvel_ui::models::testing::compiled(t)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
    QWidget* ruler = w->root().workspace()->findChild<QWidget*>(QStringLiteral("timeline-ruler"));
    QVERIFY(ruler != nullptr);
    for (int i = 0; i < 40 && !ruler->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(ruler->hasFocus());
    auto& transport = w->root().model().transport();
    QTest::keyClick(ruler, Qt::Key_Right);
    QTest::keyClick(ruler, Qt::Key_Right);
    QCOMPARE(transport.position(), 5.0);
    QTest::keyClick(ruler, Qt::Key_Left);
    QCOMPARE(transport.position(), 2.5);
  }

  // In every workspace Tab goes round the window's controls, each reached
  // once and heard by a name: no unnamed area, no paragraph without a
  // link, one stop in each picker, at its chosen tab.
  void tabReachesEachControlOnceByItsName() {
    Shell shell;
    DocumentWindow* w = shell.window();
    tonvel_bridge::Timeline t = tonvel_ui::models::testing::two_tracks(92.5);
    add_bars_at_96_bpm(t);
    QVERIFY(shell.compilers.back()->answer_compile(tonvel_ui::models::testing::compiled(t)));
    for (const tonvel_ui::core::SpaceRow& row : tonvel_ui::core::kSpaces) {
      const QString space = QString::fromUtf8(row.title.data(), static_cast<qsizetype>(row.title.size()));
      w->root().model().set_space(row.space);
      QCoreApplication::processEvents();
      QVERIFY2(focus_inside(w->root().workspace()), qPrintable(space));
      QWidget* first = QApplication::focusWidget();
      const QList<QWidget*> stops = tab_round();
      QVERIFY2(QApplication::focusWidget() == first, qPrintable(space + ": the round does not close"));
      QVERIFY2(stops.size() > 5, qPrintable(space));
      QSet<QWidget*> seen;
      QHash<QWidget*, int> tabs_in_list;
      for (QWidget* stop : stops) {
        const QString where = space + QStringLiteral(": ") + QString::fromUtf8(stop->metaObject()->className()) +
                              QStringLiteral(" ") + stop->objectName() + QStringLiteral(" '") + heard_at(stop) +
                              QStringLiteral("'");
        QVERIFY2(!seen.contains(stop), qPrintable(where + " is reached twice"));
        seen.insert(stop);
        QVERIFY2(!heard_at(stop).trimmed().isEmpty(), qPrintable(where + " has no name"));
        if (const auto* text = qobject_cast<QTextEdit*>(stop); text && text->isReadOnly())
          QVERIFY2(holds_a_link(*text), qPrintable(where + " is read, not tabbed to"));
        if (QAccessible::queryAccessibleInterface(stop)->role() == QAccessible::PageTab) {
          const auto* tab = static_cast<QAbstractButton*>(stop);
          QVERIFY2(tab->isChecked(), qPrintable(where + " is a tab not chosen"));
          QVERIFY2(++tabs_in_list[stop->parentWidget()] == 1, qPrintable(where + " is a second tab of its list"));
        }
      }
    }
  }

  // Tab enters a picker at its chosen tab and leaves it at the next press;
  // Shift+Tab comes back to the chosen tab; the arrow keys choose the tab
  // beside it, which keeps the focus.
  void tabEntersAPickerAtItsChosenTab() {
    Shell shell;
    DocumentWindow* w = shell.window();
    QVERIFY(shell.compilers.back()->answer_compile(tonvel_ui::models::testing::compiled()));
    w->root().model().set_space(tonvel_ui::core::Space::compiler);
    QCoreApplication::processEvents();
    auto* compiler = qobject_cast<tonvel_ui::views::CompilerSpace*>(w->root().workspace());
    QVERIFY(compiler != nullptr);
    const auto segments = compiler->picker()->findChildren<QAbstractButton*>();
    QCOMPARE(segments.size(), qsizetype{6});
    // The third page is chosen: Tab must pass its first tabs by.
    QTest::mouseClick(segments[2], Qt::LeftButton);
    QCOMPARE(compiler->page(), tonvel_ui::core::CompilerArtefact::program);
    QVERIFY(segments[2]->isChecked());
    w->root().toolbar()->compile_button()->setFocus();
    for (int i = 0; i < 60 && !compiler->picker()->isAncestorOf(QApplication::focusWidget()); ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), segments[2]);
    QTest::keyClick(segments[2], Qt::Key_Tab);
    QWidget* after = QApplication::focusWidget();
    QVERIFY(after != nullptr && !compiler->picker()->isAncestorOf(after));
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), segments[2]);

    QTest::keyClick(segments[2], Qt::Key_Right);
    QCOMPARE(compiler->page(), tonvel_ui::core::CompilerArtefact::graph);
    QCOMPARE(QApplication::focusWidget(), segments[3]);
    QTest::keyClick(segments[3], Qt::Key_Left);
    QTest::keyClick(segments[2], Qt::Key_Left);
    QCOMPARE(compiler->page(), tonvel_ui::core::CompilerArtefact::ast);
    QCOMPARE(QApplication::focusWidget(), segments[1]);
  }

  // A click on a fix button applies the fix and leaves the keys in the
  // editor, the caret just after the replacement.
  void aFixButtonsClickLeavesTheFocusInTheEditorAtTheFix() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    const std::string main = model.project().main_path();
    auto& compiler = *shell.compilers.back();
    QVERIFY(compiler.answer_compile(tonvel_ui::models::testing::compiled()));
    model.sources().replace_text("play C4\nplay qq\n", main, "Replace");
    model.compile_cycle().compile(false);
    TonvelDiagnostic fixable = error_in(main, 13, 15);
    fixable.fix = tonvel_bridge::DiagnosticFix{"Replace with D4", 13, 15, "D4"};
    QVERIFY(compiler.answer_compile(with_errors({fixable})));

    CodeSpace* code = shown_code(w);
    auto* list = code->findChild<QListView*>();
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 1);
    QVERIFY(list->isVisible());
    // The row chosen by a click on its message.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    auto* fix = list->findChild<QPushButton*>(QStringLiteral("diagnostic-fix"));
    QVERIFY(fix && fix->isVisible());
    w->root().toolbar()->compile_button()->setFocus();  // the keys elsewhere
    QTest::mouseClick(fix, Qt::LeftButton);
    QCOMPARE(model.project().text(main), std::optional<std::string>("play C4\nplay D4\n"));
    QVERIFY(code->editor().hasFocus());
    QCOMPARE(code->editor().textCursor().position(), 15);
    // The next key lands there.
    QTest::keyClick(&code->editor(), Qt::Key_X);
    QCOMPARE(model.project().text(main), std::optional<std::string>("play C4\nplay D4x\n"));
  }

  // Ctrl+Space asks the compiler session for completions at the caret, as
  // Escape does.
  void ctrlSpaceAsksForCompletions() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& editor = shown_code(w)->editor();
    auto& compiler = *shell.compilers.back();
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    const auto at = static_cast<std::int64_t>(w->root().model().project().text(w->root().model().project().main_path())->size());
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(compiler.count("completions"), std::size_t{1});
    QCOMPARE(compiler.count("completions " + std::to_string(at) + " "), std::size_t{1});
    QTest::keyClick(&editor, Qt::Key_Escape);
    QCOMPARE(compiler.count("completions"), std::size_t{2});
    // Ctrl+Space types no space.
    QCOMPARE(static_cast<std::int64_t>(editor.toPlainText().toUtf8().size()), at);
  }

  // The palette lists this platform's key names and its header shows no
  // key of another keyboard; no tooltip of the window does either.
  void keyNamesAreThisPlatformsOwn() {
    Shell shell;
    DocumentWindow* w = shell.window();
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    auto* palette = w->root().palette_host()->current();
    QVERIFY(palette);
    bool listed = false;
    for (const auto& item : palette->filtered()) {
      QVERIFY2(item.detail.find("\u2318") == std::string::npos, item.detail.c_str());
      listed = listed || (item.title == "Format Source" && item.detail == "Ctrl+Shift+I");
    }
    QVERIFY(listed);
    for (const QLabel* label : palette->findChildren<QLabel*>()) QVERIFY(!label->text().contains(QChar(0x2318)));
    for (const QWidget* widget : w->findChildren<QWidget*>()) {
      QVERIFY2(!widget->toolTip().contains(QChar(0x2318)), qPrintable(widget->toolTip()));
    }
    QCOMPARE(w->root().toolbar()->compile_button()->toolTip(), QString("Compile (Ctrl+B)"));
  }

  // A lone file keeps its text under the main path, but the tab, the
  // diagnostics and Open Quickly name the file opened; saving writes it.
  void aLoneFileIsShownByItsOwnName() {
    tonvel_testing::TempDir dir;
    const auto file = dir.path() / "first_light.tonvel";
    std::ofstream(file) << "composition \"First light\" {}\nplay qq\n";
    Shell shell;
    DocumentWindow* w = shell.open(file);
    QVERIFY(w);
    auto& model = w->root().model();
    QCOMPARE(model.project().main_path(), std::string("src/main.tonvel"));
    shell.compilers.back()->answer_compile(with_errors({error_in("first_light.tonvel", 35, 37)}));
    QCOMPARE(model.compile_cycle().diagnostics().at(0).file, std::string("src/main.tonvel"));

    CodeSpace* code = shown_code(w);
    QCOMPARE(code->tabs().size(), std::size_t{1});
    QCOMPARE(code->tabs()[0]->tab().title, std::string("first_light.tonvel"));
    auto* console = code->findChild<tonvel_ui::views::ConsoleView*>();
    QVERIFY(console);
    QCOMPARE(console->rows().location(console->rows().index(0, 0)), QString("first_light.tonvel:2:6"));

    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    auto* open = w->root().palette_host()->current();
    QVERIFY(open);
    QCOMPARE(open->filtered().at(0).title, std::string("first_light.tonvel"));
    QCOMPARE(open->filtered().at(0).detail, std::string("first_light.tonvel"));
    QTest::keyClick(open->field(), Qt::Key_Escape);

    model.sources().set_text("composition \"First light\" {}\nplay D4\n", model.project().main_path());
    QVERIFY(w->save());
    std::ifstream in(file);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QCOMPARE(saved, std::string("composition \"First light\" {}\nplay D4\n"));
    QVERIFY(!std::filesystem::exists(dir.path() / "main.tonvel"));
    QVERIFY(!std::filesystem::exists(dir.path() / "src"));
  }
};

TONVEL_QT_TEST(WindowFocusTest)
#include "window_focus_test.moc"

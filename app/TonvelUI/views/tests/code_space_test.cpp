// The code workspace over a document model with a scripted compiler: the
// source tabs with their badges, adding and removing modules, the footer's
// caret and theme-and-size menu, the console's counts, texts and list, and
// the fix buttons.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <limits>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/code/code_editor.hpp"
#include "tonvel_ui/views/code/code_space.hpp"
#include "tonvel_ui/views/code/console_view.hpp"
#include "tonvel_ui/views/code/diagnostic_row.hpp"
#include "tonvel_ui/views/code/source_tab.hpp"
#include "tonvel_ui/views/lab_text.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views;
using models::testing::compile_with;
using models::testing::compiled;
using models::testing::TestWindow;
using models::testing::with_errors;
using tonvel_bridge::DiagnosticSeverity;
using tonvel_bridge::TonvelDiagnostic;

namespace {

// Text with an image tag and bold markup. Labels, rows and buttons must show it character for
// character rather than render it.
const char* const kMarkup = "<img src=\"/etc/hosts\"><b>x</b>";

TonvelDiagnostic code_diagnostic(DiagnosticSeverity severity, std::string file, std::int64_t start,
                                 std::string message = "m") {
  TonvelDiagnostic d;
  d.severity = severity;
  d.file = std::move(file);
  d.start = start;
  d.end = start + 2;
  d.line = 1;
  d.column = start + 1;
  d.code = "S2001";
  d.message = std::move(message);
  return d;
}

// A project window with the sources main, a and b, its code workspace, and
// the settings it reads.
struct SpaceRig {
  // Only a project gets the extra sources a and b; a lone-file document skips them. Although b is
  // added before a, the tabs are expected as main, a, b.
  explicit SpaceRig(models::TonvelDocument doc = models::TonvelDocument()) : w(std::move(doc)) {
    if (w.model.project().is_project()) {
      w.model.sources().set_text("// b\n", "src/b.tonvel");
      w.model.sources().set_text("// a\nplay C4\n", "src/a.tonvel");
      w.clock.advance(1);
      w.compiler->answer_compile(compiled());
    }
    // The workspace is built after the sources exist, and the window takes ownership of it as its
    // central widget.
    space = new CodeSpace(w.model, settings);
    window.setCentralWidget(space);
    window.resize(900, 700);
  }
  ~SpaceRig() { w.model.close(); }

  // A failing QVERIFY returns from show() only, so callers go on even if the window never appears.
  void show() {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  QStringList tab_titles() const {
    QStringList titles;
    for (auto* tab : space->tabs()) titles << tab->text();
    return titles;
  }
  // Returns the first tab with that title, or nullptr.
  SourceTabButton* tab(const QString& title) const {
    for (auto* t : space->tabs()) {
      if (t->text() == title) return t;
    }
    return nullptr;
  }
  ConsoleView& console() const { return space->console(); }
  QListView& list() const { return console().list(); }
  QString footer_label() const { return space->theme_menu_button().text(); }
  // Returns the theme menu action with that text, or nullptr when there is none.
  QAction* menu_action(const QString& text) const {
    for (QAction* a : space->theme_menu_button().menu()->actions()) {
      if (a->text() == text) return a;
    }
    return nullptr;
  }

  models::MemorySettings settings;
  TestWindow w;
  QMainWindow window;
  CodeSpace* space;
};

}  // namespace

class CodeSpaceTest : public QObject {
  Q_OBJECT

 private slots:
  void tabsFollowTheModelWithBadgesAndSelection() {
    SpaceRig rig;
    QCOMPARE(rig.tab_titles(), (QStringList{"main.tonvel", "a.tonvel", "b.tonvel"}));
    // src/a.tonvel has two errors and a warning. The error on "a.tonvel", without "src/", must not
    // count, so a's badge reads 2 and main's reads 0.
    compile_with(rig.w, with_errors({code_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel", 0),
                                     code_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel", 4),
                                     code_diagnostic(DiagnosticSeverity::Warning, "src/a.tonvel", 6),
                                     code_diagnostic(DiagnosticSeverity::Error, "a.tonvel", 0)}));
    QCOMPARE(rig.tab("a.tonvel")->tab().errors, std::int64_t{2});
    QCOMPARE(rig.tab("main.tonvel")->tab().errors, std::int64_t{0});

    // A click selects the source; exactly one tab is checked.
    QTest::mouseClick(rig.tab("b.tonvel"), Qt::LeftButton);
    QCOMPARE(rig.w.model.sources().selected_source(), std::string("src/b.tonvel"));
    QCOMPARE(rig.space->editor().text(), std::string("// b\n"));
    for (auto* tab : rig.space->tabs()) QCOMPARE(tab->isChecked(), tab->text() == "b.tonvel");
    QCOMPARE(rig.tab("b.tonvel")->accessibleName(), QString("b.tonvel"));

    // A selected path without a source: no tab, an empty editor.
    rig.w.model.sources().set_selected_source("src/gone.tonvel");
    for (auto* tab : rig.space->tabs()) QVERIFY(!tab->isChecked());
    QCOMPARE(rig.space->editor().text(), std::string());
  }

  void removeFromProjectAsksNothingAndUndoRestores() {
    SpaceRig rig;
    // The caller owns the returned menus. Main's menu is empty, since the main source cannot be
    // removed; a's menu holds one action.
    std::unique_ptr<QMenu> main_menu(rig.space->tab_menu("src/main.tonvel", nullptr));
    QVERIFY(main_menu->isEmpty());
    std::unique_ptr<QMenu> menu(rig.space->tab_menu("src/a.tonvel", nullptr));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().front()->text(), QString("Remove from Project"));
    // The removal applies at once with no question, and one undo brings the tab back in its place.
    menu->actions().front()->trigger();
    QCOMPARE(rig.tab_titles(), (QStringList{"main.tonvel", "b.tonvel"}));
    rig.w.undo.undo();
    QCOMPARE(rig.tab_titles(), (QStringList{"main.tonvel", "a.tonvel", "b.tonvel"}));
  }

  void newModulePopoverCreatesOrStaysOpen() {
    SpaceRig rig;
    rig.show();
    QToolButton* add = rig.space->add_button();
    QVERIFY(add);
    QCOMPARE(add->toolTip(), QString("New module"));
    QCOMPARE(add->accessibleName(), QString("New module"));
    NewModulePopover& popover = rig.space->popover();
    QTest::mouseClick(add, Qt::LeftButton);
    QVERIFY(popover.isVisible());
    // With an empty name the create button is disabled, yet Return still attempts the step.
    QVERIFY(!popover.create_button().isEnabled());

    // Return runs the step even when empty; the model refuses, silently.
    QTest::keyClick(&popover.name_field(), Qt::Key_Return);
    QVERIFY(popover.isVisible());
    // The refused names: one starts with a digit, one with an underscore, one with a space, and
    // one duplicates the existing module b. Each attempt leaves the popover open with the text
    // untouched, and the create button enabled.
    for (const char* refused : {"9lives", "_drums", " drums", "b"}) {
      popover.name_field().setText(refused);
      QVERIFY(popover.create_button().isEnabled());
      QTest::keyClick(&popover.name_field(), Qt::Key_Return);
      QVERIFY2(popover.isVisible(), refused);
      QCOMPARE(popover.name_field().text(), QString(refused));
    }
    QCOMPARE(rig.tab_titles().size(), 3);

    // Escape closes it; reopening starts with an empty name.
    QTest::keyClick(&popover.name_field(), Qt::Key_Escape);
    QVERIFY(!popover.isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(popover.name_field().text(), QString());
    // "My Drums!" becomes "my_drums_": the text is lower-cased and the space and the "!" each
    // become an underscore. The new file holds a one-line comment with that name, and its tab is
    // selected.
    QTest::keyClicks(&popover.name_field(), "My Drums!");
    QTest::mouseClick(&popover.create_button(), Qt::LeftButton);
    QVERIFY(!popover.isVisible());
    QCOMPARE(rig.w.model.project().text("src/my_drums_.tonvel"), std::optional<std::string>("// my_drums_\n"));
    QCOMPARE(rig.w.model.sources().selected_source(), std::string("src/my_drums_.tonvel"));
    QVERIFY(rig.tab("my_drums_.tonvel")->isChecked());
  }

  void aLoneFileHasTabsButNoAddButton() {
    // A document that is not a project shows one tab and offers no add button.
    SpaceRig rig(models::TonvelDocument("play C4\n", false));
    QCOMPARE(rig.space->tabs().size(), std::size_t{1});
    QVERIFY(!rig.space->add_button());
  }

  void footerShowsCaretAndTheThemeSizeMenu() {
    SpaceRig rig;
    rig.show();
    QCOMPARE(rig.space->caret_label().full_text(), QString("Ln 1, Col 1"));
    // With nothing stored, the footer shows the Aurora theme at 13 pt.
    QCOMPARE(rig.footer_label(), QString("Aurora \u00b7 13 pt"));
    QVERIFY(rig.menu_action("Aurora")->isChecked());

    rig.w.model.sources().set_selected_source("src/a.tonvel");
    QTextCursor c = rig.space->editor().textCursor();
    c.setPosition(8);
    rig.space->editor().setTextCursor(c);
    QCOMPARE(rig.space->caret_label().full_text(), QString("Ln 2, Col 4"));

    // From 27, Larger Text gives 28, and a second press stays at 28. From 40, Smaller Text gives
    // 39, so values above that top still step down.
    rig.settings.set_value("editorFontSize", 27.0);
    rig.menu_action("Larger Text")->trigger();
    QCOMPARE(rig.settings.number("editorFontSize"), std::optional<double>(28));
    rig.menu_action("Larger Text")->trigger();
    QCOMPARE(rig.settings.number("editorFontSize"), std::optional<double>(28));
    rig.settings.set_value("editorFontSize", 40.0);
    rig.menu_action("Smaller Text")->trigger();
    QCOMPARE(rig.settings.number("editorFontSize"), std::optional<double>(39));

    // The stored fraction reaches the editor; the label truncates it.
    rig.settings.set_value("editorFontSize", 13.7);
    QCOMPARE(rig.footer_label(), QString("Aurora \u00b7 13 pt"));
    QCOMPARE(rig.space->font_size(), 13.7);
    rig.settings.set_value("editorFontSize", std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(rig.footer_label(), QString("Aurora \u00b7 13 pt"));
    rig.settings.set_value("editorFontSize", QString("inf"));
    QCOMPARE(rig.space->font_size(), 13.0);

    rig.menu_action("Graphite")->trigger();
    QCOMPARE(rig.settings.values["editorTheme"].toString(), QString("graphite"));
    QVERIFY(rig.menu_action("Graphite")->isChecked());
    QVERIFY(!rig.menu_action("Aurora")->isChecked());
    QCOMPARE(rig.footer_label(), QString("Graphite \u00b7 13 pt"));
    // An unknown theme marks nothing and colours with Aurora.
    rig.settings.set_value("editorTheme", QString("solarised"));
    QCOMPARE(rig.footer_label(), QString("Aurora \u00b7 13 pt"));
    QCOMPARE(rig.space->theme().id, std::string("aurora"));
    QVERIFY(!rig.menu_action("Aurora")->isChecked());
    QVERIFY(!rig.menu_action("Graphite")->isChecked());
  }

  void consoleHeightComesFromTheSettingWithAMinimum() {
    struct Case {
      double stored;
      int height;
    };
    // A stored 400 becomes a 400-pixel console. A stored 50 is raised to the 90-pixel minimum.
    for (const Case c : {Case{400, 400}, Case{50, 90}}) {
      SpaceRig rig;
      rig.settings.set_value("consoleHeight", c.stored);
      // The workspace is rebuilt after the value is stored, so the new one starts from it.
      delete rig.space;
      rig.space = new CodeSpace(rig.w.model, rig.settings);
      rig.window.setCentralWidget(rig.space);
      rig.show();
      QCOMPARE(rig.space->splitter().sizes().at(1), c.height);
      // Dragging the divider writes nothing.
      const auto sizes = rig.space->splitter().sizes();
      // Moving 40 pixels from the console to the editor leaves the stored height unchanged.
      rig.space->splitter().setSizes({sizes[0] + 40, sizes[1] - 40});
      QCOMPARE(rig.settings.values["consoleHeight"].toDouble(), c.stored);
    }
  }

  void consoleEmptyStatesCountsAndStatistics() {
    // A lone-file document that has never compiled shows the empty state and hides the figures.
    SpaceRig blank(models::TonvelDocument("x\n", false));
    ConsoleView& console = blank.console();
    auto* empty = console.findChild<TokenLabel*>("console-empty");
    auto* stats = console.findChild<TokenLabel*>("console-stats");
    auto* errors = console.findChild<TokenLabel*>("console-errors");
    auto* last_error = console.findChild<QWidget*>("console-last-error");
    QCOMPARE(empty->full_text(), QString("Not compiled yet."));
    QVERIFY(stats->isHidden());
    // The error counter carries an accessible name even before any compile.
    QCOMPARE(errors->accessibleName(), QString("0 errors"));

    // A failed first compile with a message still reads "Not compiled yet.".
    compile_with(blank.w, with_errors({}));
    blank.w.model.compile_cycle().compile(false);
    blank.w.compiler->answer_compile(std::unexpected(tonvel_bridge::TonvelError::library(kMarkup)));
    QVERIFY(!last_error->isHidden());
    QCOMPARE(empty->full_text(), QString("Not compiled yet."));
    auto* message = last_error->findChild<TokenLabel*>();
    QCOMPARE(message->textFormat(), Qt::PlainText);

    // A success: "No problems." and the figures.
    compile_with(blank.w, compiled());
    QCOMPARE(empty->full_text(), QString("No problems."));
    QVERIFY(!stats->isHidden());
    // The figures come from compiled(): 6 events and 2 tracks.
    QVERIFY(stats->full_text().contains(QString::fromUtf8("6 events \u00b7 2 tracks")));
    // Then a failure without diagnostics.
    compile_with(blank.w, with_errors({}));
    QCOMPARE(empty->full_text(), QString("Compilation failed."));
    QVERIFY(stats->isHidden());

    compile_with(blank.w, with_errors({code_diagnostic(DiagnosticSeverity::Error, "main.tonvel", 0)}));
    QVERIFY(empty->isHidden());
    QVERIFY(!console.list().isHidden());
    // The count shows 1, and its accessible name reads "1 errors", with no singular form.
    QCOMPARE(errors->full_text(), QString("1"));
    QCOMPARE(errors->accessibleName(), QString("1 errors"));
  }

  void rowsListConflictsFirstAndShowTextsLiterally() {
    SpaceRig rig;
    tonvel_bridge::CompileResult r;
    r.ok = true;
    r.timeline = models::testing::two_tracks();
    r.conflicts.push_back({"strip", 0, kMarkup});
    r.diagnostics = {code_diagnostic(DiagnosticSeverity::Warning, "src/a.tonvel", 0, kMarkup)};
    compile_with(rig.w, r);
    DiagnosticListModel& rows = rig.console().rows();
    // One conflict and one diagnostic make two rows, with the conflict first.
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.index(0).data().toString(), QString("Studio edit skipped: ") + kMarkup);
    // The conflict row carries no selectable flag, so it cannot be chosen.
    QCOMPARE(rows.flags(rows.index(0)) & Qt::ItemIsSelectable, Qt::ItemFlags());
    QCOMPARE(rows.index(1).data().toString(), QString(kMarkup));
    // The row's accessible text joins the severity, the literal message and the line.
    QCOMPARE(rows.index(1).data(Qt::AccessibleTextRole).toString(), QString("warning: ") + kMarkup + ", line 1");
  }

  void choosingRevealsARefillNeverDoes() {
    SpaceRig rig;
    rig.show();
    compile_with(rig.w, with_errors({code_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel", 0),
                                     code_diagnostic(DiagnosticSeverity::Error, "src/b.tonvel", 1),
                                     code_diagnostic(DiagnosticSeverity::Warning, "src/a.tonvel", 5)}));
    QListView& list = rig.list();
    // The spy counts each reveal request the source edits emit.
    QSignalSpy reveals(&rig.w.model.sources(), &models::SourceEdits::revealRequestChanged);
    // A click on the second row: its file's tab, its range.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    QCOMPARE(reveals.size(), 1);
    QCOMPARE(rig.w.model.sources().selected_source(), std::string("src/b.tonvel"));
    QVERIFY(rig.tab("b.tonvel")->isChecked());
    QCOMPARE(rig.w.model.sources().reveal_request()->utf8_start, std::int64_t{1});
    // The same row again: nothing; a double click: again.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    QCOMPARE(reveals.size(), 1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    QCOMPARE(reveals.size(), 2);
    // The arrow keys choose too.
    list.setFocus();
    // Down moves from row 1 to the warning on src/a.tonvel at 5, which is chosen and revealed
    // under its id.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(reveals.size(), 3);
    QCOMPARE(rig.console().selection(), std::optional<std::string>("src/a.tonvel:5:7:S2001"));

    // A refill keeps the chosen row and reveals nothing; a refill without
    // it chooses nothing.
    compile_with(rig.w, with_errors({code_diagnostic(DiagnosticSeverity::Error, "src/b.tonvel", 1),
                                     code_diagnostic(DiagnosticSeverity::Warning, "src/a.tonvel", 5)}));
    QCOMPARE(reveals.size(), 3);
    QCOMPARE(list.selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(list.selectionModel()->selectedIndexes().front().row(), 1);
    compile_with(rig.w, compiled());
    QCOMPARE(reveals.size(), 3);
  }

  void fixButtonsAppliesOnlyFittingFixesOfProjectFiles() {
    SpaceRig rig;
    rig.show();
    TonvelDiagnostic fixable = code_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel", 5);
    // The fix, titled with the markup text, replaces bytes 5 to 12 of "// a\nplay C4\n", that is
    // "play C4", with "play D4".
    fixable.fix = tonvel_bridge::DiagnosticFix{kMarkup, 5, 12, "play D4"};
    TonvelDiagnostic elsewhere = fixable;
    // The same fix in a file that is not one of the project's sources gets no button.
    elsewhere.file = "std.music";
    compile_with(rig.w, with_errors({fixable, elsewhere}));
    QListView& list = rig.list();
    DiagnosticRow& rows = rig.console().row_delegate();
    const QModelIndex first = list.model()->index(0, 0);
    const QRect button = rows.fix_button_rect(list.visualRect(first), first);
    QVERIFY(!button.isEmpty());
    QVERIFY(rows.fix_button_rect(list.visualRect(list.model()->index(1, 0)), list.model()->index(1, 0)).isEmpty());

    QSignalSpy reveals(&rig.w.model.sources(), &models::SourceEdits::revealRequestChanged);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, button.center());
    QCOMPARE(rig.w.model.project().text("src/a.tonvel"), std::optional<std::string>("// a\nplay D4\n"));
    QCOMPARE(rig.w.undo.undo_action_name(), QString(kMarkup));
    // The button is not a choice of the row: what it reveals is the fixed
    // place (the end of the replacement), not the diagnostic.
    QCOMPARE(rig.console().selection(), std::nullopt);
    QCOMPARE(reveals.size(), 1);
    QCOMPARE(rig.w.model.sources().reveal_request()->utf8_start, std::int64_t{12});
    QCOMPARE(rig.w.model.sources().reveal_request()->utf8_end, std::int64_t{12});

    // The same fix once the text is shorter than its range: nothing.
    rig.w.model.sources().set_text("// a\n", "src/a.tonvel");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, button.center());
    QCOMPARE(rig.w.model.project().text("src/a.tonvel"), std::optional<std::string>("// a\n"));
    QCOMPARE(reveals.size(), 1);
  }

  // The chosen row's fix is a button the keys reach: the arrow keys choose
  // rows and stay in the list (a click takes them to the editor), Tab goes
  // on to the chosen row's fix when it offers one, Space or Return applies
  // it. Assistive technology sees a button named after the fix.
  void theChosenRowsFixIsReachedByKeys() {
    SpaceRig rig;
    rig.show();
    QApplication::setActiveWindow(&rig.window);
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    TonvelDiagnostic fixable = code_diagnostic(DiagnosticSeverity::Error, "src/a.tonvel", 5);
    fixable.fix = tonvel_bridge::DiagnosticFix{kMarkup, 5, 12, "play D4"};
    TonvelDiagnostic elsewhere = fixable;
    elsewhere.file = "std.music";
    const TonvelDiagnostic plain = code_diagnostic(DiagnosticSeverity::Warning, "src/b.tonvel", 1);
    // The row order is elsewhere, plain, fixable. row_of finds each row by its diagnostic id.
    compile_with(rig.w, with_errors({elsewhere, plain, fixable}));
    QListView& list = rig.list();
    const DiagnosticListModel& rows = rig.console().rows();
    const int fix_row = rows.row_of(fixable.id());
    // The list holds one fix button, hidden until a row that offers a fitting fix is current.
    auto* fix = list.findChild<QPushButton*>(QStringLiteral("diagnostic-fix"));
    QVERIFY(fix);
    QVERIFY(!fix->isVisible());

    // A click chooses a row and leaves the keys with the editor.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(rows.row_of(plain.id()), 0)).center());
    QVERIFY(rig.space->editor().hasFocus());

    // The arrow keys walk every row and stay in the list; the fix shows on
    // the one row that offers it.
    list.setFocus();
    // Home starts at row 0, then Down walks each row while the list keeps focus.
    QTest::keyClick(&list, Qt::Key_Home);
    for (int row = 0; row < 3; ++row) {
      if (row > 0) QTest::keyClick(&list, Qt::Key_Down);
      QCOMPARE(list.currentIndex().row(), row);
      QVERIFY(list.hasFocus());
      QCOMPARE(fix->isVisible(), row == fix_row);
    }
    QVERIFY(rig.w.model.sources().reveal_request().has_value());
    while (list.currentIndex().row() != fix_row) QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(rig.console().selection(), std::optional<std::string>(fixable.id()));
    QVERIFY(fix->isVisible());
    QCOMPARE(fix->text(), QString(kMarkup));
    const QModelIndex chosen = list.model()->index(fix_row, 0);
    // The button sits exactly where the delegate draws the chosen row's fix.
    QCOMPARE(fix->geometry(), rig.console().row_delegate().fix_button_rect(list.visualRect(chosen), chosen));
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(fix);
    QVERIFY(a11y);
    QCOMPARE(a11y->text(QAccessible::Name), QString(kMarkup));
    // The description repeats the row's accessible text: severity, message and line.
    QCOMPARE(a11y->text(QAccessible::Description), QString("error: m, line 1"));
    QVERIFY(a11y->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Tab reaches the fix and Space applies it as one undo step named by the title. Focus then
    // returns to the list.
    QTest::keyClick(&list, Qt::Key_Tab);
    QVERIFY(fix->hasFocus());
    QTest::keyClick(fix, Qt::Key_Space);
    QCOMPARE(rig.w.model.project().text("src/a.tonvel"), std::optional<std::string>("// a\nplay D4\n"));
    QCOMPARE(rig.w.undo.undo_action_name(), QString(kMarkup));
    QVERIFY(list.hasFocus());
    // Shift+Tab from the fix goes back to the list.
    QTest::keyClick(&list, Qt::Key_Tab);
    // Shift+Tab from the fix returns focus to the list.
    QTest::keyClick(fix, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(list.hasFocus());
  }
};

TONVEL_QT_TEST(CodeSpaceTest)
#include "code_space_test.moc"

// The palette, the render sheet and the Examples menu as a window shows
// them: the shortcuts open them over the front window only, a second
// palette request in another mode replaces the palette, closing clears the
// window's state, and an example opens as a copy in a window of its own.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/bundled_examples.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/views/examples_menu.hpp"
#include "tonvel_ui/views/palette_view.hpp"
#include "tonvel_ui/views/render_sheet.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::PaletteMode;
using tonvel_ui::views::PaletteView;
using tonvel_ui::views::RenderSheet;

namespace {

// Returns null when the window shows no palette, so the tests use it both to reach the open
// palette and to prove that a window has none.
PaletteView* palette_of(DocumentWindow* w) { return w->root().palette_host()->current(); }

// Deletes what was closed with delete-on-close.
void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Titles of the rows the palette shows now, in list order; the first entry is the row that Return
// would run.
QStringList row_texts(const PaletteView* view) {
  QStringList out;
  for (const auto& item : view->filtered()) out << QString::fromStdString(item.title);
  return out;
}

// Looked up by object name under the menu bar; null if that window was built without the menu.
tonvel_ui::views::ExamplesMenu* examples_menu(DocumentWindow* w) {
  return w->menuBar()->findChild<tonvel_ui::views::ExamplesMenu*>(QStringLiteral("examples-menu"));
}

}  // namespace

class WindowSheetsTest : public QObject {
  Q_OBJECT

 private slots:
  // Two windows are open and the shortcut goes to the second, so the palette must be window-modal
  // over that window alone and the first window must get none.
  void thePaletteOpensOverTheFrontWindowAndRunsAfterClosing() {
    Shell shell;
    DocumentWindow* a = shell.window();
    DocumentWindow* b = shell.window();
    QTest::keyClick(b, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QPointer<PaletteView> view = palette_of(b);
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->mode(), PaletteMode::commands);
    QCOMPARE(view->windowModality(), Qt::WindowModal);
    QCOMPARE(view->parentWidget()->window(), b);
    QVERIFY(!palette_of(a));
    QCOMPARE(row_texts(view).first(), QStringLiteral("Compile"));

    // Return closes the palette, clears the window's mode, then compiles.
    const std::size_t compiles = shell.compilers[1]->count("compile ");
    QTest::keyClicks(view->field(), "compile");
    QTest::keyClick(view->field(), Qt::Key_Return);
    // The palette may already be deleted, which clears the QPointer, or only hidden; either
    // passes.
    QVERIFY(!view || !view->isVisible());
    QCOMPARE(b->root().palette_mode(), std::nullopt);
    QCOMPARE(shell.compilers[1]->count("compile "), compiles + 1);
    QCOMPARE(shell.compilers[0]->count("compile "), std::size_t{1});
  }

  // Palette requests come through the hub here instead of keys, so the test also covers a request
  // that arrives while a palette is already open.
  void aSecondModeReplacesThePaletteAndItsSymbolsArriveTogether() {
    Shell shell;
    DocumentWindow* w = shell.window();
    auto& model = w->root().model();
    shell.hub.post(tonvel_ui::models::kShowPalette, &model, {{"mode", "commands"}});
    QPointer<PaletteView> first = palette_of(w);
    QVERIFY(first);
    // The same mode again keeps it.
    shell.hub.post(tonvel_ui::models::kShowPalette, &model, {{"mode", "commands"}});
    QCOMPARE(palette_of(w), first.data());

    shell.hub.post(tonvel_ui::models::kShowPalette, &model, {{"mode", "open"}});
    // Replacing the palette deletes the old one later, so deferred deletes must run before the
    // QPointer can read as null.
    flush_deletes();
    QVERIFY(!first);
    QPointer<PaletteView> open = palette_of(w);
    QVERIFY(open && open->isVisible());
    QCOMPARE(open->mode(), PaletteMode::open);
    QCOMPARE(w->root().palette_mode(), std::optional<QString>("open"));
    // Before any symbols arrive, the open mode lists one row per source path.
    const int files = static_cast<int>(model.project().source_paths().size());
    QVERIFY(files > 0);
    QCOMPARE(open->list()->count(), files);

    // One outline per source; the list grows only when the last arrives.
    auto& compiler = *shell.compilers[0];
    // A single outline request is pending at first; each answer below satisfies one source in
    // turn. With 3 sources the list stays at 3 rows through the first two answers, then becomes 6
    // when the third adds one symbol per source.
    QCOMPARE(compiler.outlines.size(), std::size_t{1});
    for (int i = 0; i < files; ++i) {
      // The offsets shift with i so that each source's symbol is a distinct value.
      tonvel_bridge::DocumentSymbol melody{"melody", "pattern", std::nullopt, 10 + i, 40 + i, {}};
      QVERIFY(compiler.answer_symbols({melody}));
      QCoreApplication::processEvents();
      if (i + 1 < files) QCOMPARE(open->list()->count(), files);
    }
    QCOMPARE(open->list()->count(), 2 * files);
    QVERIFY(row_texts(open).contains(QStringLiteral("melody")));

    // Escape closes it and clears the mode; a symbol answer after that finds
    // no palette.
    QTest::keyClick(open->field(), Qt::Key_Escape);
    QCOMPARE(w->root().palette_mode(), std::nullopt);
    // Escape clears the mode at once, but the widget goes away only after deferred deletes run.
    flush_deletes();
    QVERIFY(!palette_of(w));
  }

  void theRenderShortcutOpensTheSheetThatClosingClears() {
    Shell shell;
    DocumentWindow* a = shell.window();
    DocumentWindow* b = shell.window();
    // The key sequence is built from the command table's own shortcut string, so the test follows
    // whatever binding that table gives to render.
    const auto render = tonvel_ui::core::command_row("render");
    QTest::keySequence(b, QKeySequence(QString::fromUtf8(render.shortcut.data(), render.shortcut.size())));
    QVERIFY(b->root().render_sheet_open());
    QPointer<RenderSheet> sheet = b->root().render_sheet();
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QVERIFY(!a->root().render_sheet());

    // The save dialog is the window's, offered the title as the name; a
    // cancelled dialog starts nothing.
    shell.ui.save_answer = std::nullopt;
    sheet->choose();
    QCOMPARE(shell.ui.suggested_names.size(), std::size_t{1});
    QVERIFY(shell.ui.suggested_names.front().endsWith(QStringLiteral(".wav")));
    QCOMPARE(shell.compilers[1]->count("render "), std::size_t{0});

    // Closing clears the window's open flag before the sheet itself is deleted, hence the flush
    // before the pointer check.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QVERIFY(!b->root().render_sheet_open());
    flush_deletes();
    QVERIFY(!sheet);
    // It opens again, anew.
    b->root().set_render_sheet_open(true);
    QVERIFY(b->root().render_sheet() && b->root().render_sheet()->isVisible());
    b->root().set_render_sheet_open(false);
    flush_deletes();
    QVERIFY(!b->root().render_sheet());

    // The palette's render entry: the palette closes, then the sheet opens.
    QTest::keyClick(b, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    PaletteView* view = palette_of(b);
    QVERIFY(view);
    QTest::keyClicks(view->field(), "render");
    QTest::keyClick(view->field(), Qt::Key_Return);
    QCOMPARE(b->root().palette_mode(), std::nullopt);
    QVERIFY(b->root().render_sheet_open());
    QVERIFY(b->root().render_sheet() && b->root().render_sheet()->isVisible());
  }

  // The sheet's options act on any change of their mark: the Toggle action
  // of assistive technologies stores the choice as a click does, once.
  void theSheetsOptionsStoreWhatTheirToggleActionChooses() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->root().set_render_sheet_open(true);
    RenderSheet* sheet = w->root().render_sheet();
    QVERIFY(sheet && sheet->isVisible());
    namespace rows = tonvel_ui::core::settings;
    // Each pair ties a check box's object name to the flag setting it stores.
    const std::pair<const char*, const tonvel_ui::core::FlagSetting*> options[] = {
        {"render-tail", &rows::kRenderTail}, {"render-dither", &rows::kRenderDither}, {"render-stems", &rows::kRenderStems}};
    for (const auto& [name, row] : options) {
      auto* box = sheet->findChild<QCheckBox*>(QString::fromLatin1(name));
      QVERIFY2(box && box->isEnabled(), name);
      // The box starts from the stored value, so toggling must flip both the box and the setting
      // to the opposite value.
      const bool was = shell.settings.read(*row);
      QCOMPARE(box->isChecked(), was);
      QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(box)->actionInterface();
      QVERIFY(actions);
      // The accessibility Toggle action is used rather than a mouse click, so storing must follow
      // any change of the check state.
      actions->doAction(QAccessibleActionInterface::toggleAction());
      QCOMPARE(box->isChecked(), !was);
      QCOMPARE(shell.settings.read(*row), !was);
    }
  }

  void theExamplesMenuListsTheExamplesAndOpensACopy() {
    // Two example files carry title and category header lines; the shell gets the loaded examples,
    // the folder they came from and a separate folder for copies.
    tonvel_testing::TempDir dir("tonvel-window-examples");
    dir.write("Examples/beat.tonvel", "// title: Beat\n// category: Rhythm\ncomposition \"Beat\" {}\n");
    dir.write("Examples/drone.tonvel", "// title: Drone\n// category: Harmony\ncomposition \"Drone\" {}\n");
    const auto folder = dir / "Examples";
    const auto copies = dir / "copies";
    Shell shell;
    shell.documents->set_examples({tonvel_ui::core::BundledExamples::load(folder), folder, copies});
    DocumentWindow* w = shell.window();
    auto* menu = examples_menu(w);
    QVERIFY(menu);
    // The Examples menu must be the last entry of the menu bar.
    QCOMPARE(w->menuBar()->actions().last()->menu(), menu);
    QStringList groups;
    QAction* beat = nullptr;
    // Only submenu entries count as groups; each is titled by its category with the number of
    // examples in it.
    for (QAction* item : menu->actions()) {
      if (!item->menu()) continue;
      groups << item->text();
      for (QAction* example : item->menu()->actions()) {
        if (example->text() == QLatin1String("Beat")) beat = example;
      }
    }
    QCOMPARE(groups, (QStringList{"Rhythm (1)", "Harmony (1)"}));
    QVERIFY(beat);
    beat->trigger();
    // Triggering opens a second window whose file is the copy in the copies folder, raises no
    // alert and leaves the bundled original in place.
    QCOMPARE(shell.documents->windows().size(), std::size_t{2});
    QCOMPARE(shell.documents->windows().back()->file(), std::optional(copies / "beat.tonvel"));
    QVERIFY(shell.ui.alerts.empty());
    QVERIFY(std::filesystem::exists(folder / "beat.tonvel"));

    // An example whose file is gone is an alert and nothing else.
    std::filesystem::remove(folder / "drone.tonvel");
    // A fresh shell loads the folder after drone's file is removed, and the example is built by
    // hand and passed straight to open_example, so the missing file is only found when opening.
    Shell other;
    other.documents->set_examples({tonvel_ui::core::BundledExamples::load(folder), folder, copies});
    tonvel_ui::core::BundledExample drone;
    drone.file = "drone.tonvel";
    drone.title = "Drone";
    examples_menu(other.window())->open_example(drone);
    // The failure opens no window beyond the first and raises exactly one alert with this title.
    QCOMPARE(other.documents->windows().size(), std::size_t{1});
    QCOMPARE(other.ui.alerts.size(), std::size_t{1});
    QCOMPARE(other.ui.alerts.front().title, QStringLiteral("The example could not be opened"));

    // Without examples, one inert line.
    Shell bare;
    // With no examples set, the menu holds a disabled placeholder line as its first action.
    bare.documents->set_examples({});
    const QList<QAction*> lines = examples_menu(bare.window())->actions();
    QCOMPARE(lines.first()->text(), QStringLiteral("No example is bundled with this build"));
    QVERIFY(!lines.first()->isEnabled());
  }
};

TONVEL_QT_TEST(WindowSheetsTest)
#include "window_sheets_test.moc"

// The documentation workspace reached the way a person reaches it: through
// the window's own workspace switch, over the manual that ships beside the
// program, with the window's menus in place: its keys, Open, the launch
// action, and where a search hit or a link leaves its heading.

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_ui/views/documentation/code_block_view.hpp"
#include "tonvel_ui/views/documentation/doc_text_block.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::MarkdownBlock;
using tonvel_ui::core::Space;
using tonvel_ui::views::ChapterView;
using tonvel_ui::views::DocTextBlock;
using tonvel_ui::views::DocumentationSpace;

namespace {

// The documentation workspace of a new window, on the chapter "Getting
// started".
DocumentationSpace* show_getting_started(Shell& shell) {
  shell.settings.values["TonvelDocsChapter"] = QStringLiteral("getting-started");
  DocumentWindow* w = shell.window();
  w->action("space-documentation")->trigger();
  return qobject_cast<DocumentationSpace*>(w->root().workspace());
}

// The chapter's first example with buttons, or its first playable one.
tonvel_ui::views::CodeBlockView* first_docs_example(DocumentationSpace& space, bool playable) {
  for (auto* b : space.chapter_view()->findChildren<tonvel_ui::views::CodeBlockView*>()) {
    if (b->tag() && (!playable || b->tag()->is_playable())) return b;
  }
  return nullptr;
}

}  // namespace

class DocumentationWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theSwitchOpensTheManualAndItsKeysWork() {
    Shell shell;
    shell.settings.values["TonvelDocsChapter"] = QStringLiteral("getting-started");
    DocumentWindow* w = shell.window();
    QAction* find = w->action("find");
    const QKeySequence find_keys = find->shortcut();
    QCOMPARE(find_keys, QKeySequence(QStringLiteral("Ctrl+Shift+F")));

    w->action("space-documentation")->trigger();
    QCOMPARE(w->root().model().space(), Space::documentation);
    auto* space = qobject_cast<DocumentationSpace*>(w->root().workspace());
    QVERIFY(space != nullptr);
    QVERIFY2(space->manual().has_value(), "the manual ships beside the program");
    QCOMPARE(space->chapter_view()->chapter().id, std::string("getting-started"));

    // The search button's keys win over "Find in Project…" while it shows.
    QVERIFY(find->shortcut().isEmpty());
    space->chapter_view()->setFocus();
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(space->search_field()->hasFocus());

    // Next chapter from the toolbar, then a search once the index is built.
    QToolButton* next = nullptr;
    for (auto* b : space->findChildren<QToolButton*>()) {
      if (b->accessibleName() == QStringLiteral("Next chapter")) next = b;
    }
    QVERIFY(next != nullptr);
    next->click();
    QVERIFY(space->navigation().current != std::optional<std::string>("getting-started"));
    QCOMPARE(shell.settings.values["docsLastChapter"].toString(), QString::fromStdString(*space->navigation().current));
    QTest::keyClicks(space->search_field(), "instrument");
    shell.executor.run_all();
    QVERIFY(QTest::qWaitFor([&] { return space->has_index(); }));
    QVERIFY(space->findChild<QListWidget*>("docs-results")->count() > 0);

    // Another workspace gives the menu its keys back.
    w->action("space-code")->trigger();
    QCOMPARE(find->shortcut(), find_keys);
  }

  void openWritesTheExampleAndTheWindowOpensIt() {
    // Opened examples go under the user's data folder: a scratch one here.
    tonvel_testing::TempDir data("tonvel-docs-open");
    const QByteArray old_data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
    Shell shell;
    DocumentationSpace* space = show_getting_started(shell);
    QVERIFY(space != nullptr);
    tonvel_ui::views::CodeBlockView* example = first_docs_example(*space, false);
    QVERIFY(example != nullptr);
    QCOMPARE(example->open_button()->accessibleName(), QStringLiteral("Open"));
    example->open_button()->click();
    // Twice: the same text is not written a second time.
    example->open_button()->click();

    const auto written = data.path() / "ZUPH Tonvel" / "Opened Examples" / "Getting started.tonvel";
    QVERIFY(std::filesystem::exists(written));
    QVERIFY(tonvel_base::read_whole_file(written, 1 << 20)->starts_with("composition \"First Steps\""));
    QCOMPARE(std::distance(std::filesystem::directory_iterator(written.parent_path()), {}), 1);
    // The window opened it as a document of its own.
    const auto windows = shell.documents->windows();
    QVERIFY(std::any_of(windows.begin(), windows.end(), [&](DocumentWindow* d) { return d->file() == written; }));
    QVERIFY(shell.ui.alerts.empty());
    if (old_data.isNull()) {
      qunsetenv("XDG_DATA_HOME");
    } else {
      qputenv("XDG_DATA_HOME", old_data);
    }
  }

  // Listen through the window on a machine without a sound device: the
  // example compiles and renders on a session of the window's, and plays on
  // the null output, as the window's own transport does there.
  void listenPlaysOnTheNullOutput() {
    Shell shell;
    DocumentationSpace* space = show_getting_started(shell);
    QVERIFY(space != nullptr);
    tonvel_ui::views::CodeBlockView* example = first_docs_example(*space, true);
    QVERIFY(example != nullptr);
    QVERIFY(dynamic_cast<tonvel_bridge::NullSoundOutput*>(shell.audio.sound.get()) != nullptr);
    QCOMPARE(example->listen_button()->text(), QStringLiteral("Listen"));
    example->listen_button()->click();

    // The chapter's session is the newest the window made.
    tonvel_ui::models::testing::FakeCompiler& session = *shell.compilers.back();
    QVERIFY(session.answer_compile(tonvel_ui::models::testing::compiled()));
    QVERIFY(session.answer_render_with_tone());

    // The rendered file decodes on the window's executor.
    tonvel_ui::models::DocRunner& runner = space->chapter_view()->runner();
    shell.executor.run_all();
    QTRY_VERIFY(runner.playing().has_value());
    QVERIFY(runner.has_player());
    QCOMPARE(example->listen_button()->text(), QStringLiteral("Stop"));
    const std::string& line = runner.render_info().at(*runner.playing());
    QVERIFY2(!line.contains("not played") && !line.contains("output disabled"), line.c_str());
    example->listen_button()->click();
    QVERIFY(!runner.playing().has_value());
    QCOMPARE(example->listen_button()->text(), QStringLiteral("Listen"));
  }

  void theLaunchActionRunsTheFirstExampleByItsPlaceAndNothingElse() {
    for (const QString& value : {QStringLiteral("run"), QStringLiteral("Run")}) {
      Shell shell;
      shell.settings.values["TonvelDocsAction"] = value;
      DocumentationSpace* space = show_getting_started(shell);
      QVERIFY(space != nullptr);
      ChapterView* page = space->chapter_view();
      // The first example of the chapter, counted among all its blocks
      // (headings and paragraphs too), is the runner's key.
      const auto& blocks = page->blocks();
      const auto first = std::find_if(blocks.begin(), blocks.end(), [](const MarkdownBlock& b) {
        return b.kind == MarkdownBlock::Kind::code && b.info.starts_with("tonvel");
      });
      QVERIFY(first != blocks.end());
      const int index = static_cast<int>(first - blocks.begin());
      QVERIFY(index > 0);
      tonvel_ui::models::DocRunner& runner = page->runner();
      if (value == QStringLiteral("Run")) {
        // Compared exactly: a capital R does nothing.
        QVERIFY(runner.busy().empty());
        QCoreApplication::processEvents();
        QVERIFY(runner.results().empty());
        continue;
      }
      QCOMPARE(runner.busy(), std::set<int>{index});
      // The chapter's session is the newest the window made.
      QVERIFY(shell.compilers.back()->answer_compile(tonvel_ui::models::testing::compiled()));
      QVERIFY(QTest::qWaitFor([&] { return runner.busy().empty(); }));
      QCOMPARE(runner.results().size(), std::size_t(1));
      QVERIFY(runner.results().at(index).as_documented);
      // The block shows its result.
      QTRY_VERIFY(page->findChild<QWidget*>("docs-run-result") != nullptr);
    }
  }

  void aSearchHitAndAnInPageLinkBringTheirHeadingToTheTop() {
    Shell shell;
    DocumentationSpace* space = show_getting_started(shell);
    QVERIFY(space != nullptr);
    QTest::keyClicks(space->search_field(), "M4001");
    shell.executor.run_all();
    QVERIFY(QTest::qWaitFor([&] { return space->has_index(); }));
    auto* results = space->findChild<QListWidget*>("docs-results");
    QListWidgetItem* hit = nullptr;
    for (int i = 0; i < results->count(); ++i) {
      if (results->item(i)->data(Qt::AccessibleTextRole).toString() == QStringLiteral("M4001, in Diagnostics")) {
        hit = results->item(i);
      }
    }
    QVERIFY(hit != nullptr);
    results->scrollToItem(hit);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(hit).center());
    QCoreApplication::processEvents();  // the new page shown and laid out
    shell.clock.advance(0.06);
    QCoreApplication::processEvents();
    ChapterView* page = space->chapter_view();
    QCOMPARE(page->chapter().id, std::string("diagnostics"));
    auto* heading = page->widget()->findChild<QWidget*>("anchor-m4001");
    QVERIFY(heading != nullptr);
    QCOMPARE(heading->mapTo(page->viewport(), QPoint(0, 0)).y(), 0);

    // Back at the chapter's top, its own link to the warning does the same.
    page->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    DocTextBlock* intro = nullptr;
    for (auto* b : page->widget()->findChildren<DocTextBlock*>()) {
      if (b->toPlainText().contains(QStringLiteral("Only four codes are warnings"))) intro = b;
    }
    QVERIFY(intro != nullptr);
    QTextCursor cursor(intro->document());
    cursor.setPosition(static_cast<int>(intro->toPlainText().indexOf(QStringLiteral("M4001"))) + 1);
    QTest::mouseClick(intro->viewport(), Qt::LeftButton, {}, intro->cursorRect(cursor).center());
    QCoreApplication::processEvents();  // a link is followed from the event loop
    QCOMPARE(space->navigation().anchor, std::optional<std::string>("m4001"));
    QCOMPARE(space->chapter_view(), page);  // the same page, scrolled
    shell.clock.advance(0.06);
    QCoreApplication::processEvents();
    QCOMPARE(heading->mapTo(page->viewport(), QPoint(0, 0)).y(), 0);
  }
};

TONVEL_QT_TEST(DocumentationWindowTest)
#include "documentation_window_test.moc"

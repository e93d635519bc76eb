// The documentation workspace as a person uses it, offscreen, over a small
// manual: the launch keys and action, the contents and the search, links
// inside a chapter, the toolbar and its keys, the live examples run through
// the library's own compiler, and a broken manual or a refused chapter.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>
#include <set>

#include "docs_fixture.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"
#include "tonvel_ui/views/documentation/code_block_view.hpp"
#include "tonvel_ui/views/documentation/doc_snippet.hpp"
#include "tonvel_ui/views/documentation/doc_text_block.hpp"

using namespace tonvel_ui;
using namespace tonvel_ui::views::docs_testing;
using views::DocTextBlock;

namespace {

// The text block of the page whose text holds `needle`.
DocTextBlock* docs_block_with(QWidget& page, const QString& needle) {
  for (auto* b : page.findChildren<DocTextBlock*>()) {
    if (b->toPlainText().contains(needle)) return b;
  }
  return nullptr;
}

// Clicks the middle of the first occurrence of `text` in the page.
bool docs_click_text(QWidget& page, const QString& text) {
  DocTextBlock* block = docs_block_with(page, text);
  if (!block) return false;
  QTextCursor cursor(block->document());
  cursor.setPosition(static_cast<int>(block->toPlainText().indexOf(text)) + 1);
  const QPoint at = block->cursorRect(cursor).center();
  QTest::mouseClick(block->viewport(), Qt::LeftButton, {}, at);
  return true;
}

QToolButton* docs_button(QWidget& w, const QString& name) {
  for (auto* b : w.findChildren<QToolButton*>()) {
    if (b->accessibleName() == name && b->isVisible()) return b;
  }
  return nullptr;
}

QWidget* docs_sidebar_mode(views::DocumentationSpace& space) {
  return space.findChild<QStackedWidget*>()->currentWidget();
}

}  // namespace

class DocumentationSpaceTest : public QObject {
  Q_OBJECT

 private slots:
  void launchKeysPickTheChapterAndTheSearch() {
    struct Case {
      const char* why;
      std::optional<QString> launch;
      std::optional<QString> last;
      std::string shows;
    };
    const Case cases[] = {
        {"the launch key wins", QString("second"), QString("examples"), "second"},
        {"an unknown launch chapter opens the first", QString("nope"), QString("examples"), "getting-started"},
        {"an empty one too", QString(""), QString("examples"), "getting-started"},
        {"the stored chapter", std::nullopt, QString("examples"), "examples"},
        {"nothing stored: getting-started", std::nullopt, std::nullopt, "getting-started"},
    };
    for (const Case& c : cases) {
      DocsRig rig;
      if (c.launch) rig.settings.values["TonvelDocsChapter"] = *c.launch;
      if (c.last) rig.settings.values["docsLastChapter"] = *c.last;
      auto& space = rig.make();
      QVERIFY2(space.navigation().current == c.shows, c.why);
      QCOMPARE(space.chapter_view()->chapter().id, c.shows);
      // Opening writes nothing: neither the launch keys nor the last chapter.
      QCOMPARE(rig.settings.values.count("docsLastChapter"), std::size_t(c.last ? 1 : 0));
      if (c.last) QCOMPARE(rig.settings.values["docsLastChapter"].toString(), *c.last);
      QCOMPARE(rig.settings.values.count("TonvelDocsChapter"), std::size_t(c.launch ? 1 : 0));
    }

    // A search of spaces only shows the clear button, and the contents stay.
    DocsRig rig;
    rig.settings.values["TonvelDocsSearch"] = QStringLiteral("   ");
    auto& space = rig.make();
    QCOMPARE(space.search_field()->text(), QStringLiteral("   "));
    QVERIFY(docs_button(space, "Clear search") != nullptr);
    QCOMPARE(docs_sidebar_mode(space)->objectName(), QStringLiteral("docs-chapters"));
    // Loading again on the next show changes nothing.
    space.hide();
    space.show();
    QCOMPARE(space.search_field()->text(), QStringLiteral("   "));
  }

  void missingManualAndUnreadableChapter() {
    DocsRig rig;
    auto& space = rig.make(rig.dir.path() / "nowhere");
    QVERIFY(space.manual() == std::nullopt);
    QVERIFY(!space.findChild<QLineEdit*>("docs-search")->isVisible());
    auto* empty = space.findChild<tonvel_design::widgets::EmptyState*>();
    QVERIFY(empty != nullptr && empty->isVisible());
    QCOMPARE(rig.executor.pending(), std::size_t(0));  // no index without a manual
    // With the toolbar hidden the search key is declined: the window's
    // "Find in Project…" has it.
    QVERIFY(!space.run_workspace_command(core::command_row(core::Command::searchManual)));

    DocsRig other;
    other.settings.values["TonvelDocsChapter"] = QStringLiteral("broken");
    auto& broken = other.make();
    QVERIFY(broken.chapter_view() != nullptr);
    QVERIFY(broken.chapter_view()->blocks().empty());
    QVERIFY(broken.chapter_view()->findChildren<DocTextBlock*>().isEmpty());
  }

  void hitsAppearOnceTheIndexArrives() {
    DocsRig rig;
    auto& space = rig.make();
    QTest::keyClicks(space.search_field(), "zebra");
    QCOMPARE(docs_sidebar_mode(space)->objectName(), QStringLiteral("docs-indexing"));
    QCOMPARE(rig.executor.run_all(), std::size_t(1));
    QVERIFY(QTest::qWaitFor([&] { return space.has_index(); }));
    // The hits come without another key.
    QCOMPARE(docs_sidebar_mode(space)->objectName(), QStringLiteral("docs-results"));
    auto* results = space.findChild<QListWidget*>("docs-results");
    QCOMPARE(results->count(), 1);
    QCOMPARE(results->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Part two, in Second"));

    // A hit opens its chapter at its heading, 0.05 s later.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
    QCoreApplication::processEvents();  // the new page is shown and laid out
    QCOMPARE(space.navigation().current, std::optional<std::string>("second"));
    QCOMPARE(space.navigation().back, std::vector<std::string>{"getting-started"});
    QCOMPARE(rig.settings.values["docsLastChapter"].toString(), QStringLiteral("second"));
    auto* bar = space.chapter_view()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    rig.clock.advance(0.04);
    QCOMPARE(bar->value(), 0);
    rig.clock.advance(0.02);
    QVERIFY(bar->value() > 0);
    // The query and the hits stay.
    QCOMPARE(results->count(), 1);

    // No result shows the query as typed.
    space.search_field()->setText(QStringLiteral(" qqq "));
    QCOMPARE(space.findChild<QLabel*>("docs-no-result")->text(), QString::fromUtf8("No result for \u201c qqq \u201d."));
    docs_button(space, "Clear search")->click();
    QCOMPARE(docs_sidebar_mode(space)->objectName(), QStringLiteral("docs-chapters"));
  }

  void indexArrivingAfterTheWorkspaceWentIsDropped() {
    DocsRig rig;
    rig.make();
    rig.space.reset();
    QCOMPARE(rig.executor.run_all(), std::size_t(1));
    QCoreApplication::processEvents();  // no view is left to show it
    // The window's model kept it: the next visit searches at once.
    auto& again = rig.make();
    QVERIFY(again.has_index());
    QCOMPARE(rig.executor.pending(), std::size_t(0));
    QTest::keyClicks(again.search_field(), "zebra");
    QCOMPARE(docs_sidebar_mode(again)->objectName(), QStringLiteral("docs-results"));
  }

  void aReturnVisitOpensTheLastChapterWithoutHistory() {
    DocsRig rig;
    auto& first = rig.make();
    first.go("second", std::string("part-two"), true);
    first.step(-1);
    QCOMPARE(first.navigation().back, (std::vector<std::string>{"getting-started", "second"}));
    QCOMPARE(first.navigation().current, std::optional<std::string>("examples"));

    // The window makes the next visit's view over the same model.
    auto& again = rig.make();
    QCOMPARE(again.navigation().current, std::optional<std::string>("examples"));
    QVERIFY(again.navigation().back.empty());
    QVERIFY(!docs_button(again, "Back")->isEnabled());
    QCOMPARE(again.chapter_view()->chapter().id, std::string("examples"));
    QCOMPARE(again.findChild<QLabel*>("docs-title")->text(), QString::fromUtf8("Start › Examples"));
    QVERIFY(again.search_field()->text().isEmpty());
  }

  void aLinkFollowedFromTheKeyboardOutlivesItsKey() {
    DocsRig rig;
    auto& space = rig.make();
    QVERIFY(QTest::qWaitForWindowExposed(&space));
    DocTextBlock* block = docs_block_with(*space.chapter_view()->widget(), "the second chapter");
    QVERIFY(block);
    const QPointer<DocTextBlock> pressed = block;
    block->setFocus();
    QTest::keyClick(block, Qt::Key_Tab);  // to the text's first link
    QTest::keyClick(block, Qt::Key_Return);
    QVERIFY(pressed);
    QTRY_COMPARE(space.navigation().current, std::optional<std::string>("second"));
    QVERIFY(!pressed);
  }

  void linksNavigateOpenTheBrowserOrDoNothing() {
    DocsRig rig;
    auto& space = rig.make();
    QVERIFY(QTest::qWaitForWindowExposed(&space));
    QWidget& page = *space.chapter_view()->widget();
    QVERIFY(docs_click_text(page, "the web"));
    QTRY_COMPARE(rig.ui.web_addresses, std::vector<QString>{"https://example.org/docs"});
    QVERIFY(docs_click_text(page, "mail"));
    QVERIFY(docs_click_text(page, "shouting"));
    // A forged address in the page is dropped too.
    emit docs_block_with(page, "shouting")->anchorClicked(QUrl("file:///etc/passwd"));
    QCoreApplication::processEvents();
    QCOMPARE(rig.ui.web_addresses.size(), std::size_t(1));
    QCOMPARE(space.navigation().current, std::optional<std::string>("getting-started"));
    QVERIFY(space.navigation().back.empty());

    // The text view whose link is clicked still runs its own code after the
    // next chapter is asked for: it outlives the click, and the page it was
    // in goes once the event loop runs.
    const QPointer<DocTextBlock> clicked = docs_block_with(page, "the second chapter");
    QVERIFY(docs_click_text(page, "the second chapter"));
    QVERIFY(clicked);
    QTRY_COMPARE(space.navigation().current, std::optional<std::string>("second"));
    QVERIFY(!clicked);
    QCOMPARE(space.navigation().anchor, std::optional<std::string>("part-two"));
    auto* back = docs_button(space, "Back");
    auto* forward = docs_button(space, "Forward");
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    back->click();
    QCOMPARE(space.navigation().current, std::optional<std::string>("getting-started"));
    QVERIFY(forward->isEnabled());
    QVERIFY(!back->isEnabled());
    QCOMPARE(space.findChild<QLabel*>("docs-title")->text(), QString::fromUtf8("Start \u203a Getting started"));
    // The contents follow.
    auto* contents = space.findChild<QTreeWidget*>("docs-chapters");
    QCOMPARE(contents->currentItem()->text(0), QStringLiteral("Getting started"));
    // Previous on the first chapter does nothing; Next moves on.
    docs_button(space, "Previous chapter")->click();
    QCOMPARE(space.navigation().current, std::optional<std::string>("getting-started"));
    docs_button(space, "Next chapter")->click();
    QCOMPARE(space.navigation().current, std::optional<std::string>("examples"));
    QVERIFY(!forward->isEnabled());  // a new move empties forward
  }

  void pageTextKeysAndAccessibility() {
    DocsRig rig;
    auto& space = rig.make();
    space.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&space));
    QWidget& page = *space.chapter_view()->widget();
    // Outside text is never markup.
    QVERIFY(docs_block_with(page, "<b>x</b> stays as written") != nullptr);
    // Headings are headings, named by their anchor.
    auto* heading = page.findChild<DocTextBlock*>("anchor-part-one");
    QVERIFY(heading != nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(heading);
    QCOMPARE(a->role(), QAccessible::Heading);
    QCOMPARE(a->text(QAccessible::Description), QStringLiteral("level 2"));
    // Strong is semibold, code monospaced in 13.5.
    QTextCursor c(docs_block_with(page, "Read this")->document());
    c.setPosition(6);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::DemiBold));
    // List markers count from 1 whatever the source says; children a dash.
    QStringList markers;
    for (auto* l : page.findChildren<QLabel*>("docs-list-marker")) markers << l->text();
    QCOMPARE(markers, (QStringList{"1.", "2.", QString::fromUtf8("\u2013")}));
    // Tooltips in the desktop's spelling.
    QCOMPARE(docs_button(space, "Back")->toolTip(), QStringLiteral("Back (Ctrl+[)"));
    QCOMPARE(docs_button(space, "Next chapter")->toolTip(), QStringLiteral("Next chapter (Ctrl+Alt+Down)"));

    // The toolbar's keys are the workspace's rows of the command table,
    // which the window hands to the view: each presses its button for a
    // moment, then acts, and is declined while the button is off.
    using core::Command;
    space.chapter_view()->setFocus();
    QVERIFY(!space.search_field()->hasFocus());
    QVERIFY(space.run_workspace_command(core::command_row(Command::searchManual)));
    QTRY_VERIFY(space.search_field()->hasFocus());
    QVERIFY(!docs_button(space, "Back")->isEnabled());
    QVERIFY(!space.run_workspace_command(core::command_row(Command::manualBack)));
    const auto first = space.navigation().current;
    QVERIFY(space.run_workspace_command(core::command_row(Command::nextChapter)));
    QTRY_VERIFY(space.navigation().current != first);
    QVERIFY(space.run_workspace_command(core::command_row(Command::manualBack)));
    QTRY_COMPARE(space.navigation().current, first);
    // A row of the window is none of the view's.
    QVERIFY(!space.run_workspace_command(core::command_row(Command::findInProject)));
  }

  void longPagesGrowAsTheyScrollAndWideTablesScrollSideways() {
    DocsRig rig;
    rig.settings.values["TonvelDocsChapter"] = QStringLiteral("long");
    auto& space = rig.make();
    QVERIFY(QTest::qWaitForWindowExposed(&space));
    views::ChapterView& view = *space.chapter_view();
    const std::size_t blocks = view.blocks().size();
    // The first screens are built, not the whole chapter.
    QVERIFY(view.built() > 2);
    QVERIFY(view.built() < blocks);
    QVERIFY(docs_block_with(*view.widget(), "Last words") == nullptr);
    // Scrolling to the bottom builds more, until the end of the chapter.
    auto* bar = view.verticalScrollBar();
    for (int i = 0; i < 200 && view.built() < blocks; ++i) {
      const std::size_t before = view.built();
      bar->setValue(bar->maximum());
      QVERIFY(view.built() > before);
      QCoreApplication::processEvents();  // the page takes its new height
    }
    QCOMPARE(view.built(), blocks);
    QVERIFY(docs_block_with(*view.widget(), "Last words") != nullptr);

    // An anchor far down builds the page down to its heading and scrolls
    // to it (as far as the page goes: the heading is near its end).
    DocsRig other;
    other.settings.values["TonvelDocsChapter"] = QStringLiteral("long");
    auto& again = other.make();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    again.go("long", std::string("the-end"), false);
    other.clock.advance(0.06);
    views::ChapterView& page = *again.chapter_view();
    auto* end = page.widget()->findChild<QWidget*>("anchor-the-end");
    QVERIFY(end != nullptr);
    const int top = end->mapTo(page.widget(), QPoint(0, 0)).y();
    const int value = page.verticalScrollBar()->value();
    QVERIFY(value > 0);
    QVERIFY(value <= top && top + end->height() <= value + page.viewport()->height());

    // The table keeps its width and scrolls sideways inside the column.
    QCoreApplication::processEvents();  // the page as it is next drawn
    auto* table = page.widget()->findChild<QWidget*>("docs-table");
    QVERIFY(table != nullptr);
    auto* scroller = qobject_cast<QScrollArea*>(table->parentWidget()->parentWidget());
    QVERIFY(scroller != nullptr);
    QVERIFY(table->width() > scroller->viewport()->width());
    QVERIFY(scroller->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(scroller->horizontalScrollBar()->maximum(), table->width() - scroller->viewport()->width());
    // Nothing of it is cut below either: the bar comes on top of its height.
    QCOMPARE(scroller->viewport()->height(), table->height());
  }

  void examplesRunListenAndCleanUp() {
    DocsRig rig;
    rig.settings.values["TonvelDocsChapter"] = QStringLiteral("examples");
    auto& space = rig.make();
    auto blocks = space.chapter_view()->findChildren<views::CodeBlockView*>();
    QCOMPARE(blocks.size(), qsizetype(3));
    views::CodeBlockView* failing = blocks[0];
    views::CodeBlockView* program = blocks[1];
    views::CodeBlockView* module = blocks[2];
    // An expected error has no Listen; a module neither, and names itself.
    QVERIFY(failing->listen_button()->isHidden());
    QVERIFY(module->listen_button()->isHidden());
    QVERIFY(!program->listen_button()->isHidden());
    QCOMPARE(views::CodeBlockView::label(*module->tag()), QStringLiteral("Module drums.kit"));

    failing->run_button()->click();
    QVERIFY(wait_until_docs([&] { return failing->findChild<QWidget*>("docs-run-result") != nullptr; }));
    auto* symbol = failing->findChild<QLabel*>("docs-run-symbol");
    QCOMPARE(symbol->property("docsSymbol").toString(), QStringLiteral("checkmark.circle.fill"));
    // The diagnostic line reads "error[CODE] line N: message".
    bool found = false;
    for (auto* l : failing->findChild<QWidget*>("docs-run-result")->findChildren<QLabel*>()) {
      found = found || l->text().startsWith(QStringLiteral("error[T3004] line 3: "));
    }
    QVERIFY(found);

    models::DocRunner& runner = space.chapter_view()->runner();
    rig.executor.run_all();  // the search index, out of the way
    program->listen_button()->click();
    // The render is decoded on the executor; the block shows it is busy
    // until then.
    QVERIFY(wait_until_docs([&] { return rig.executor.pending() == 1; }));
    QCoreApplication::processEvents();
    QVERIFY(program->findChild<QProgressBar*>()->isVisible());
    QCOMPARE(runner.playing(), std::optional<int>());
    rig.executor.run_all();
    QVERIFY(wait_until_docs([&] { return runner.playing() == 2; }));
    QVERIFY(!program->findChild<QProgressBar*>()->isVisible());
    QCOMPARE(program->listen_button()->text(), QStringLiteral("Stop"));
    QCOMPARE(failing->listen_button()->text(), QStringLiteral("Listen"));
    const std::filesystem::path scratch = runner.directory();
    QVERIFY(std::filesystem::exists(scratch));
    // Another chapter: the old page goes and its runner cleans up.
    docs_button(space, "Next chapter")->click();
    QVERIFY(!std::filesystem::exists(scratch));
  }

  void theLaunchActionActsOnTheFirstTaggedExampleByItsPlace() {
    // An untagged listing comes first; the first tagged example is the
    // chapter's third block.
    struct Case {
      const char* value;
      std::set<int> busy;
      std::size_t opened;
    };
    const Case cases[] = {{"run", {2}, 0}, {"Run", {}, 0}, {"open", {}, 1}, {"", {}, 0}};
    for (const Case& c : cases) {
      DocsRig rig;
      tonvel_testing::write_file(rig.dir.path() / "manual/examples.md",
                                 "# Launch\n\n```\nplain listing\n```\n\n"
                                 "```tonvel, error=T3004\ncomposition \"No Octave\" {\n    instrument a: GrandPiano {\n"
                                 "        play C\n    }\n}\n```\n\n"
                                 "```tonvel\nlet a = 1\n```\n");
      rig.settings.values["TonvelDocsChapter"] = QStringLiteral("examples");
      rig.settings.values["TonvelDocsAction"] = QString::fromLatin1(c.value);
      auto& space = rig.make();
      models::DocRunner& runner = space.chapter_view()->runner();
      QCOMPARE(runner.busy(), c.busy);
      QCOMPARE(rig.opened.size(), c.opened);
      if (c.busy.empty()) continue;
      QVERIFY(wait_until_docs([&] { return runner.busy().empty(); }));
      QCOMPARE(runner.results().size(), std::size_t(1));
      QVERIFY(runner.results().at(2).as_documented);
    }
  }

  void aHitOpensItsHeadingAtTheTopWithWholeSnippetLines() {
    DocsRig rig;
    auto& space = rig.make();
    QVERIFY(QTest::qWaitForWindowExposed(&space));
    rig.executor.run_all();
    QVERIFY(QTest::qWaitFor([&] { return space.has_index(); }));
    auto* results = space.findChild<QListWidget*>("docs-results");

    // A long section's snippet: three whole lines, the last one cut, in a
    // row as tall as its card.
    QTest::keyClicks(space.search_field(), "filler");
    QCOMPARE(results->count(), 1);
    QCoreApplication::processEvents();
    // The row's own card: the cards of the earlier keystrokes' results may
    // still wait for their deletion.
    QWidget* card = results->itemWidget(results->item(0));
    QVERIFY(card != nullptr);
    auto* snippet = card->findChild<views::DocSnippet*>("docs-snippet");
    QVERIFY(snippet != nullptr);
    const QStringList lines = snippet->lines();
    QCOMPARE(lines.size(), qsizetype(3));
    QVERIFY(lines.back().endsWith(QChar(0x2026)));
    QCOMPARE(snippet->height(), 3 * snippet->line_height());
    QTRY_COMPARE(card->geometry(), results->visualItemRect(results->item(0)));
    QVERIFY(card->rect().contains(snippet->geometry()));
    // A narrower sidebar wraps them anew, still whole.
    space.findChild<QSplitter*>()->setSizes({210, 1000});
    QTRY_COMPARE(card->geometry(), results->visualItemRect(results->item(0)));
    QVERIFY(card->rect().contains(snippet->geometry()));
    QCOMPARE(snippet->height(), static_cast<int>(snippet->lines().size()) * snippet->line_height());

    // A hit far down a long chapter: its heading is at the top of the view.
    space.search_field()->setText(QStringLiteral("section 75"));
    QVERIFY(results->count() >= 1);
    QCOMPARE(results->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Section 75, in Long"));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
    QCoreApplication::processEvents();
    rig.clock.advance(0.06);
    QCoreApplication::processEvents();  // the page as it is next drawn
    views::ChapterView& page = *space.chapter_view();
    auto* heading = page.widget()->findChild<QWidget*>("anchor-section-75");
    QVERIFY(heading != nullptr);
    QCOMPARE(heading->mapTo(page.viewport(), QPoint(0, 0)).y(), 0);

    // Another hit in the same chapter scrolls it up too, nearer the top.
    space.search_field()->setText(QStringLiteral("section 12"));
    QCoreApplication::processEvents();  // the new hits laid out, as before a click
    QListWidgetItem* twelve = nullptr;
    for (int i = 0; i < results->count(); ++i) {
      if (results->item(i)->data(Qt::AccessibleTextRole).toString() == QStringLiteral("Section 12, in Long")) {
        twelve = results->item(i);
      }
    }
    QVERIFY(twelve != nullptr);
    results->scrollToItem(twelve);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(twelve).center());
    rig.clock.advance(0.06);
    QCoreApplication::processEvents();
    QCOMPARE(&page, space.chapter_view());
    heading = page.widget()->findChild<QWidget*>("anchor-section-12");
    QVERIFY(heading != nullptr);
    QCOMPARE(heading->mapTo(page.viewport(), QPoint(0, 0)).y(), 0);
  }

  void aBrokenManualSaysWhyAndARefusedChapterSaysSo() {
    DocsRig rig;
    tonvel_testing::write_file(rig.dir.path() / "manual/manifest.json", "{\"chapters\":[{\"id\":\"x\"}]}");
    auto& space = rig.make();
    QVERIFY(space.manual() == std::nullopt);
    auto* empty = space.findChild<tonvel_design::widgets::EmptyState*>("docs-empty");
    QVERIFY(empty != nullptr && empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("The manual could not be opened"));
    QCOMPARE(empty->message(), QStringLiteral("In chapter 1 of the manifest, \"title\" must be a string."));
    QCOMPARE(rig.executor.pending(), std::size_t(0));
    // Mended, it opens at the next show.
    tonvel_testing::write_file(rig.dir.path() / "manual/manifest.json", kDocsManifest);
    space.hide();
    space.show();
    QVERIFY(space.manual().has_value());
    QVERIFY(!empty->isVisible());

    // A chapter over the size bound is refused on its page, as one that is
    // not UTF-8 is.
    DocsRig other;
    tonvel_testing::write_file(other.dir.path() / "manual/long.md",
                               "# Long\n\n" + std::string(core::Manual::kMaxChapterBytes, 'a'));
    other.settings.values["TonvelDocsChapter"] = QStringLiteral("long");
    auto& big = other.make();
    const std::pair<const char*, QString> refused[] = {
        {"long", QStringLiteral("This chapter is not shown: its file is larger than 1 MiB.")},
        {"broken", QStringLiteral("This chapter is not shown: its file is not UTF-8 text.")},
    };
    for (const auto& [id, note] : refused) {
      big.go(id, std::nullopt, true);
      QVERIFY(big.chapter_view()->blocks().empty());
      auto* shown = big.chapter_view()->widget()->findChild<QLabel*>("docs-chapter-refused");
      QVERIFY(shown != nullptr);
      QCOMPARE(shown->text(), note);
    }
  }

 private:
  static bool wait_until_docs(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
};

TONVEL_QT_TEST(DocumentationSpaceTest)
#include "documentation_space_test.moc"

// The library workspace as a document window shows it: opened by the
// window's own workspace picker over the bundled catalogue, searched by
// typing, items chosen in the list, Return pressing each page's first
// button, and pictures of its pages in both appearances.

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/theme.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/library/library_texts.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/library/library_model.hpp"
#include "tonvel_ui/models/window_services.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/testing/pictures.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/library/library_page.hpp"
#include "tonvel_ui/views/library/library_space.hpp"
#include "tonvel_ui/views/root_view.hpp"
#include "tonvel_ui/views/window_toolbar.hpp"
#include "zuph/document_window.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::Space;
using tonvel_ui::views::LibrarySpace;
namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

LibrarySpace* open_library(DocumentWindow* w) { return pick_workspace<LibrarySpace>(w, Space::library); }

QTreeWidgetItem* library_row(LibrarySpace* space, const QString& id_prefix) {
  QTreeWidget* list = space->list();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    if (list->topLevelItem(i)->data(0, Qt::UserRole).toString().startsWith(id_prefix)) return list->topLevelItem(i);
  }
  return nullptr;
}

// Clicks the first row whose id starts with the prefix; its id.
QString choose_row(LibrarySpace* space, const QString& id_prefix) {
  QTreeWidgetItem* row = library_row(space, id_prefix);
  if (!row) return {};
  space->list()->scrollToItem(row);
  QTest::mouseClick(space->list()->viewport(), Qt::LeftButton, {}, space->list()->visualItemRect(row).center());
  return row->data(0, Qt::UserRole).toString();
}

QString page_title(LibrarySpace* space) {
  return space->page()->findChildren<tonvel_ui::views::TokenLabel*>().front()->full_text();
}

void type_query(LibrarySpace* space, const QString& text) {
  space->search()->setFocus();
  space->search()->selectAll();
  QTest::keyClick(space->search(), Qt::Key_Backspace);
  QTest::keyClicks(space->search(), text);
}

// Answers an insertion on the session it opened (the `session`-th of the
// shell): the main source as it stands compiles, and so does the source
// with the item's code, which is the text the insertion then writes.
bool answer_insertion(Shell& shell, std::size_t session) {
  if (shell.compilers.size() <= session) return false;
  tonvel_ui::models::testing::FakeCompiler& insertion = *shell.compilers.at(session);
  return insertion.answer_compile(tonvel_ui::models::testing::compiled()) &&
         insertion.answer_compile(tonvel_ui::models::testing::compiled()) && insertion.compiles.empty() &&
         insertion.compile_sources.size() == 2;
}

}  // namespace

class LibraryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The window's picker builds the workspace with its named parts; typing
  // filters at every key, the counts stay, and a query matching nothing
  // leaves only the no-match line and the empty detail.
  void thePickerOpensTheLibraryAndTypingFilters() {
    Shell shell;
    DocumentWindow* w = shell.window();
    LibrarySpace* space = open_library(w);
    QVERIFY(space != nullptr);
    QCOMPARE(space->objectName(), QStringLiteral("workspace-library"));
    QCOMPARE(space->search()->objectName(), QStringLiteral("library-search"));
    QCOMPARE(space->list()->objectName(), QStringLiteral("library-list"));
    auto* counts = space->findChild<tonvel_ui::views::TokenLabel*>(QStringLiteral("library-counts"));
    QVERIFY(counts != nullptr);
    QVERIFY(counts->text().contains(QStringLiteral(" named instruments · ")));
    QVERIFY(space->page()->findChild<QWidget*>(QStringLiteral("library-message")) != nullptr);
    QVERIFY(!space->model().catalogue().registry.engines.empty());
    QVERIFY(!space->model().catalogue().examples.empty());
    const QString all_counts = counts->text();
    const int all_lines = space->list()->topLevelItemCount();

    type_query(space, QStringLiteral("rev"));
    QCOMPARE(space->model().query(), std::string("rev"));
    QVERIFY(space->list()->topLevelItemCount() < all_lines);
    QVERIFY(library_row(space, QStringLiteral("effect:")) != nullptr);
    QCOMPARE(counts->text(), all_counts);

    type_query(space, QStringLiteral("qqqzz"));
    QCOMPARE(space->list()->topLevelItemCount(), 1);
    QCOMPARE(space->list()->topLevelItem(0)->text(0), QString::fromUtf8("Nothing matches “qqqzz”."));
    QVERIFY(space->page() == nullptr);
    auto* empty = space->findChild<tw::EmptyState*>();
    QVERIFY(empty != nullptr && empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("Nothing selected"));

    // Leaving and coming back starts afresh.
    QTest::mouseClick(w->root().toolbar()->picker_option(static_cast<int>(Space::code)), Qt::LeftButton);
    space = open_library(w);
    QVERIFY(space->model().query().empty());
    QVERIFY(!space->model().selection());
  }

  // With nothing chosen the first item is shown and no row is lit; a chosen
  // row the query hides leaves the first remaining item shown, unlit, and
  // the choice itself untouched; a message stays across items.
  void theShownItemFallsBackWithNoRowHighlighted() {
    Shell shell;
    LibrarySpace* space = open_library(shell.window());
    QVERIFY(space->list()->selectedItems().isEmpty());
    QCOMPARE(page_title(space),
             QString::fromStdString(space->model().sections().front().items.front().title()));

    const QString engine = choose_row(space, QStringLiteral("engine:"));
    QVERIFY(!engine.isEmpty());
    QCOMPARE(space->list()->selectedItems().size(), 1);
    QCOMPARE(QString::fromStdString(space->model().shown_item()->id()), engine);
    QTest::mouseClick(space->page()->findChild<QPushButton*>(QStringLiteral("library-copy")), Qt::LeftButton);
    QCOMPARE(space->page()->findChild<QWidget*>(QStringLiteral("library-message"))->isVisible(), true);

    type_query(space, QStringLiteral("example"));
    QVERIFY(space->list()->selectedItems().isEmpty());
    QCOMPARE(*space->model().selection(), engine.toStdString());
    QVERIFY(QString::fromStdString(space->model().shown_item()->id()) != engine);
    auto* message = space->page()->findChild<tonvel_ui::views::TokenLabel*>(QStringLiteral("library-message"));
    QCOMPARE(message->full_text(), QStringLiteral("Copied."));
    QVERIFY(message->isVisible());
    QCOMPARE(message->textFormat(), Qt::PlainText);
  }

  // Return presses Insert on an instrument's page (every Insert disabled
  // while it runs, Copy not), Open a Copy on an example's page, and
  // nothing on a patch node's page.
  void returnPressesThePagesFirstButton() {
    tonvel_testing::TempDir data("tonvel-library-window");
    const QByteArray old_data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
    Shell shell;
    DocumentWindow* w = shell.window();
    LibrarySpace* space = open_library(w);
    const std::string before = w->root().model().project().text("src/main.tonvel").value();

    QVERIFY(!choose_row(space, QStringLiteral("node:")).isEmpty());
    QVERIFY(space->page()->first_button() == nullptr);
    QTest::keyClick(space->list(), Qt::Key_Return);
    QVERIFY(!space->model().busy());
    QVERIFY(!space->model().message());

    const QString instrument = choose_row(space, QStringLiteral("instrument:"));
    QVERIFY(!instrument.isEmpty());
    const std::size_t session = shell.compilers.size();
    QTest::keyClick(space->list(), Qt::Key_Return);
    QVERIFY(space->model().busy());
    QVERIFY(!space->page()->insert_button()->isEnabled());
    QVERIFY(space->page()->findChild<QPushButton*>(QStringLiteral("library-copy"))->isEnabled());
    QVERIFY(answer_insertion(shell, session));
    QVERIFY(!space->model().busy());
    QVERIFY(space->page()->insert_button()->isEnabled());
    QCOMPARE(*space->model().message(), std::string("Inserted into main.tonvel. Undo with Ctrl+Z."));
    QCOMPARE(shell.compilers.at(session)->compile_sources.front(), before);
    QVERIFY(w->root().model().project().text("src/main.tonvel").value() != before);
    QCOMPARE(w->root().model().project().text("src/main.tonvel").value(),
             shell.compilers.at(session)->compile_sources.back());
    QVERIFY(w->root().undo_manager().undo_action_name().startsWith(QStringLiteral("Insert ")));

    QVERIFY(!choose_row(space, QStringLiteral("example:")).isEmpty());
    QVERIFY(space->page()->findChild<QWidget*>(QStringLiteral("library-example-source")) != nullptr);
    const std::size_t windows = shell.documents->windows().size();
    QTest::keyClick(space->list(), Qt::Key_Return);
    QCOMPARE(*space->model().message(), std::string(tonvel_ui::core::library_text::kOpened));
    QCOMPARE(shell.documents->windows().size(), windows + 1);
    QVERIFY(std::filesystem::exists(data / "ZUPH Tonvel/Opened Examples"));
    qputenv("XDG_DATA_HOME", old_data);
  }

  // A lone file is named in the message as the user opened it; its text
  // still lives under the document's main path, and one Undo takes the
  // insertion back.
  void insertingNamesALoneFileAsOpened() {
    tonvel_testing::TempDir dir("tonvel-library-lone");
    const std::string song = "composition \"Song\" {\n    instrument lead: Lead {\n        play C4\n    }\n}\n";
    dir.write("song.tonvel", "instrument Lead {\n    model plucked_string\n}\n\n" + song);
    Shell shell;
    DocumentWindow* w = shell.open(dir / "song.tonvel");
    QVERIFY(w != nullptr);
    LibrarySpace* space = open_library(w);
    const auto& project = w->root().model().project();
    const std::string before = project.text(project.main_path()).value();
    QVERIFY(!choose_row(space, QStringLiteral("instrument:")).isEmpty());
    const std::size_t session = shell.compilers.size();
    QTest::mouseClick(space->page()->insert_button(), Qt::LeftButton);
    QVERIFY(answer_insertion(shell, session));
    QVERIFY(!space->model().busy());
    QCOMPARE(*space->model().message(), std::string("Inserted into song.tonvel. Undo with Ctrl+Z."));
    QVERIFY(project.text(project.main_path()).value() != before);
    QCOMPARE(w->root().undo_manager().undo_action_name(),
             QString::fromStdString(tonvel_ui::core::library_text::insert_step(space->model().shown_item()->title())));
    w->root().undo_manager().undo();
    QCOMPARE(project.text(project.main_path()).value(), before);
  }

  // The window's one opener, which the library's Open a Copy goes
  // through: a file that cannot be read gives the reader's message back to
  // the asker (the library shows it in place of "Opened a copy…"), and no
  // alert or new window appears; a file that opens gives a window of its
  // own.
  void theWindowsOpenerHandsBackTheReadersMessage() {
    tonvel_testing::TempDir data("tonvel-window-opener");
    Shell shell;
    DocumentWindow* w = shell.window();
    tonvel_ui::models::DocumentOpener& opener = w->root().parts().services.document_opener();
    const std::size_t windows = shell.documents->windows().size();
    const auto missing = opener.open_document(data / "Gone.tonvel");
    QVERIFY(!missing);
    QCOMPARE(missing.error(), std::string("The file “Gone.tonvel” could not be read."));
    QVERIFY(shell.ui.alerts.empty());
    QCOMPARE(shell.documents->windows().size(), windows);

    data.write("Here.tonvel", "composition \"Here\" {}\n");
    QVERIFY(opener.open_document(data / "Here.tonvel"));
    QCOMPARE(shell.documents->windows().size(), windows + 1);
    QVERIFY(shell.ui.alerts.empty());
  }

  // An engine's, an effect's and an example's page side by side, in the
  // light and the dark appearance.
  void picturesOfThePages() {
    Shell shell;
    DocumentWindow* w = shell.window();
    w->resize(1100, 760);
    LibrarySpace* space = open_library(w);
    for (const auto& [look, name] : {std::pair{td::Appearance::light, "light"}, {td::Appearance::dark, "dark"}}) {
      w->setPalette(tw::palette_for(look));
      QCoreApplication::processEvents();
      std::vector<QImage> shots;
      for (const char* kind : {"engine:piano", "effect:reverb", "example:"}) {
        QVERIFY2(!choose_row(space, QString::fromLatin1(kind)).isEmpty(), kind);
        QCoreApplication::processEvents();
        shots.push_back(space->grab().toImage());
      }
      QImage sheet(shots[0].width() * 3, shots[0].height(), QImage::Format_ARGB32);
      QPainter p(&sheet);
      for (std::size_t i = 0; i < shots.size(); ++i) p.drawImage(static_cast<int>(i) * shots[0].width(), 0, shots[i]);
      p.end();
      QVERIFY(tonvel_ui::testing::save_picture(sheet, QStringLiteral("library-%1.png").arg(name)));
    }
  }
};

TONVEL_QT_TEST(LibraryWindowTest)
#include "library_window_test.moc"

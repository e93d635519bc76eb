// The documentation workspace reached the way a person reaches it: through
// the window's own workspace switch, over the manual that ships beside the
// program, with the window's menus in place.

#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "shell_fixture.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_ui/models/manual/doc_runner.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"
#include "tonvel_ui/views/documentation/code_block_view.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::Space;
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

    tonvel_ui::models::DocRunner& runner = space->chapter_view()->runner();
    QVERIFY(runner.playing().has_value());
    QVERIFY(runner.has_player());
    QCOMPARE(example->listen_button()->text(), QStringLiteral("Stop"));
    const std::string& line = runner.render_info().at(*runner.playing());
    QVERIFY2(!line.contains("not played") && !line.contains("output disabled"), line.c_str());
    example->listen_button()->click();
    QVERIFY(!runner.playing().has_value());
    QCOMPARE(example->listen_button()->text(), QStringLiteral("Listen"));
  }
};

TONVEL_QT_TEST(DocumentationWindowTest)
#include "documentation_window_test.moc"

// A workspace's own keys through the window the app builds: while the
// workspace shows, the window gives each of its keys to the workspace's row
// of the command table and hands the command to the workspace's view; when
// the view declines, the window's own row of the key runs, and in every
// other workspace the key is the window's alone.

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <optional>
#include <string>

#include "shell_fixture.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/assistant/assistant_panel.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/assistant_settings.hpp"
#include "tonvel_ui/models/assistant/composer_model.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/assistant/compose_view.hpp"
#include "tonvel_ui/views/documentation/chapter_view.hpp"
#include "tonvel_ui/views/documentation/documentation_space.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::core::Space;
using tonvel_ui::views::AssistantSpace;
using tonvel_ui::views::DocumentationSpace;

namespace {

// Lets queued answers (the keyring, the transport) arrive.
void keys_settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

QKeySequence keys_of(const char* text) { return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText); }

// The answer of a chat-completions server.
QByteArray keys_chat_answer(const char* text) {
  return QByteArray(R"({"choices":[{"message":{"role":"assistant","content":")") + text +
         R"("},"finish_reason":"stop"}]})";
}

}  // namespace

class WorkspaceKeysWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theManualsKeysAreItsOwnWhileItShows() {
    Shell shell;
    shell.settings.values["TonvelDocsChapter"] = QStringLiteral("getting-started");
    DocumentWindow* w = shell.window();
    auto& root = w->root();

    // In the code workspace Ctrl+Shift+F is "Find in Project…".
    QCOMPARE(w->action("find")->shortcut(), keys_of("Ctrl+Shift+F"));
    QVERIFY(w->action("docs-search")->shortcut().isEmpty());
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(root.palette_mode(), std::optional<QString>(QStringLiteral("search")));
    root.set_palette_mode(std::nullopt);
    // The palette took the activation and went with it; a window manager
    // hands it back to the window, the offscreen platform does not.
    Shell::settle(w);

    // In the manual it is the manual's search; the window's row gives the
    // key up, and takes it back when the manual goes.
    w->action("space-documentation")->trigger();
    auto* docs = qobject_cast<DocumentationSpace*>(root.workspace());
    QVERIFY(docs != nullptr && docs->manual().has_value());
    QVERIFY(w->action("find")->shortcut().isEmpty());
    QCOMPARE(w->action("docs-search")->shortcut(), keys_of("Ctrl+Shift+F"));
    docs->chapter_view()->setFocus();
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(docs->search_field()->hasFocus());
    QCOMPARE(root.palette_mode(), std::nullopt);

    // The toolbar's keys: the next chapter, then back.
    docs->chapter_view()->setFocus();
    QTest::keyClick(w, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE(docs->navigation().back, std::vector<std::string>{"getting-started"});
    QTest::keyClick(w, Qt::Key_BracketLeft, Qt::ControlModifier);
    QTRY_COMPARE(docs->navigation().current, std::optional<std::string>("getting-started"));

    w->action("space-code")->trigger();
    QCOMPARE(w->action("find")->shortcut(), keys_of("Ctrl+Shift+F"));
    QVERIFY(w->action("docs-search")->shortcut().isEmpty());
    QVERIFY(w->action("docs-back")->shortcut().isEmpty());
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(root.palette_mode(), std::optional<QString>(QStringLiteral("search")));
  }

  void theAssistantsKeysFallBackToTheWindowsWhenItDeclines() {
    Shell shell;
    shell.settings.values["assistantProvider"] = QStringLiteral("local");
    DocumentWindow* w = shell.window();
    tonvel_ui::models::testing::FakeCompiler& compiler = *shell.compilers.back();
    compiler.answer_compile(tonvel_ui::models::testing::compiled());
    auto& transport = w->model().transport();
    w->action("space-assistant")->trigger();
    keys_settle();
    auto* space = qobject_cast<AssistantSpace*>(w->root().workspace());
    QVERIFY(space != nullptr);
    QVERIFY(space->panel() == tonvel_ui::core::AssistantPanel::Chat);
    QCOMPARE(w->action("assistant-stop")->shortcut(), keys_of("Ctrl+."));
    QVERIFY(w->action("stop")->shortcut().isEmpty());
    QVERIFY(w->action("play")->shortcut().isEmpty());

    // The chat has no Compose: Ctrl+Return plays.
    QPlainTextEdit* input = space->input();
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(compiler.answer_load());
    QTRY_VERIFY(transport.is_playing());

    // While a reply runs Ctrl+. stops the reply and leaves the music;
    // with none running it stops the transport.
    shell.ui.http->results.push_back(tonvel_ui::models::HTTPAnswer{keys_chat_answer("Hi."), 200});
    input->setPlainText(QStringLiteral("hello"));
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(space->agent()->is_working());
    QTest::keyClick(input, Qt::Key_Period, Qt::ControlModifier);
    QVERIFY(!space->agent()->is_working());
    QVERIFY(transport.is_playing());
    keys_settle();
    QTest::keyClick(input, Qt::Key_Period, Qt::ControlModifier);
    QVERIFY(!transport.is_playing());
    // The stop came before the chat's request left: its answer was never
    // asked for, and would otherwise answer the composer below.
    shell.ui.http->results.clear();

    // In compose mode Ctrl+Return composes while Compose can, and plays
    // while it cannot (an empty description).
    space->settings().set_mode(tonvel_ui::core::kComposeMode);
    keys_settle();
    auto* compose = qobject_cast<tonvel_ui::views::ComposeView*>(space->compose_view());
    QVERIFY(compose != nullptr && compose->isVisible());
    auto* prompt = compose->findChild<QPlainTextEdit*>(QStringLiteral("compose-prompt"));
    prompt->setFocus();
    QTest::keyClick(prompt, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(transport.is_playing());
    const std::size_t requests = shell.ui.http->requests.size();
    QTest::keyClicks(prompt, "a waltz");
    QTest::keyClick(prompt, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(shell.ui.http->requests.size(), requests + 1);
    QVERIFY(transport.is_playing());
    compose->composer().cancel();
    keys_settle();

    // Elsewhere the keys are the window's.
    w->action("space-studio")->trigger();
    QCOMPARE(w->action("stop")->shortcut(), keys_of("Ctrl+."));
    QVERIFY(w->action("assistant-stop")->shortcut().isEmpty());
    QCOMPARE(w->action("play")->shortcut(), keys_of("Ctrl+Return"));
    QVERIFY(w->action("assistant-compose")->shortcut().isEmpty());
    QVERIFY(transport.is_playing());
    QTest::keyClick(w, Qt::Key_Period, Qt::ControlModifier);
    QVERIFY(!transport.is_playing());
  }
};

TONVEL_QT_TEST(WorkspaceKeysWindowTest)
#include "workspace_keys_window_test.moc"

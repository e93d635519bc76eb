// The assistant workspace as the window shows it: the Mode picker chooses
// by any change of a segment (mouse, keyboard, accessibility action, code);
// a proposal for a lone file names the file as it was opened, and its card
// follows the window's undo and redo of the accepted change; a reply's
// bubble is as tall as its text.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <cmath>
#include <fstream>
#include <functional>

#include "shell_fixture.hpp"
#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/models/assistant/assistant_agent.hpp"
#include "tonvel_ui/models/assistant/assistant_settings.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/testing/model_test_support.hpp"
#include "tonvel_ui/views/assistant/assistant_space.hpp"
#include "tonvel_ui/views/assistant/message_bubble.hpp"
#include "tonvel_ui/views/assistant/proposal_card.hpp"
#include "tonvel_ui/views/documentation/doc_text_block.hpp"

using namespace zuph;
using namespace zuph::testing;
using tonvel_ui::views::AssistantSpace;

namespace {

constexpr int kAssistantWaitMs = 60000;

// The assistant workspace, by its key.
AssistantSpace* assistant_of(DocumentWindow* w) {
  QTest::keyClick(w, Qt::Key_9, Qt::ControlModifier);
  return qobject_cast<AssistantSpace*>(w->root().workspace());
}

QToolButton* mode_segment(AssistantSpace* space, const QString& text) {
  auto* picker = space->findChild<QWidget*>(QStringLiteral("assistant-mode"));
  if (!picker) return nullptr;
  for (auto* segment : picker->findChildren<QToolButton*>()) {
    if (segment->text() == text) return segment;
  }
  return nullptr;
}

// An answer in the chat-completions format (the local server's).
QByteArray chat_reply(const QJsonObject& message, const char* finish) {
  const QJsonObject choice{{"message", message}, {"finish_reason", finish}};
  return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

QByteArray proposal_reply(const std::string& path, const std::string& text) {
  const QJsonObject arguments{{"path", QString::fromStdString(path)},
                              {"new_text", QString::fromStdString(text)},
                              {"summary", "Adds a second note."}};
  const QJsonObject call{{"id", "p1"},
                         {"type", "function"},
                         {"function", QJsonObject{{"name", "propose_patch"},
                                                  {"arguments", QString::fromUtf8(QJsonDocument(arguments).toJson(
                                                                    QJsonDocument::Compact))}}}};
  return chat_reply(QJsonObject{{"role", "assistant"}, {"content", ""}, {"tool_calls", QJsonArray{call}}},
                    "tool_calls");
}

// Waits for `done`, answering meanwhile any compile a fake session of the
// shell was asked for (the agent's checks may go to one of them).
bool wait_answering(Shell& shell, const std::function<bool()>& done) {
  return QTest::qWaitFor(
      [&] {
        for (auto* compiler : shell.compilers) {
          if (!compiler->compiles.empty()) static_cast<void>(compiler->answer_compile(tonvel_ui::models::testing::compiled()));
        }
        return done();
      },
      kAssistantWaitMs);
}

QString card_state(tonvel_ui::views::ProposalCard* card) {
  for (const QString& state : {QStringLiteral("Accepted"), QStringLiteral("Undone"), QStringLiteral("Not applied")}) {
    for (auto* label : card->findChildren<QLabel*>()) {
      if (label->text() == state && label->isVisibleTo(card)) return state;
    }
  }
  return {};
}

}  // namespace

class AssistantWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theModePickerFollowsAnyChoiceOfASegment() {
    Shell shell;
    DocumentWindow* w = shell.window();
    AssistantSpace* space = assistant_of(w);
    QVERIFY(space);
    QToolButton* chat = mode_segment(space, QStringLiteral("Chat"));
    QToolButton* compose = mode_segment(space, QStringLiteral("Compose"));
    QVERIFY(chat && compose);
    const auto mode = [&] { return space->settings().mode(); };
    QVERIFY(chat->isChecked() && !compose->isChecked());

    // Read as a tab list of two tabs, the chosen one selected.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(chat->parentWidget());
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(compose);
    QCOMPARE(tab->role(), QAccessible::PageTab);
    QVERIFY(!tab->state().selected);

    // The mouse.
    QTest::mouseClick(compose, Qt::LeftButton);
    QCOMPARE(mode(), std::string("compose"));
    QVERIFY(compose->isChecked() && !chat->isChecked());
    QVERIFY(tab->state().selected);
    // The keyboard.
    chat->setFocus();
    QTest::keyClick(chat, Qt::Key_Space);
    QCOMPARE(mode(), std::string("chat"));
    QVERIFY(chat->isChecked() && !compose->isChecked());
    // An accessibility action.
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(mode(), std::string("compose"));
    QVERIFY(compose->isChecked() && !chat->isChecked());
    // A change of state from anywhere else.
    chat->setChecked(true);
    QCOMPARE(mode(), std::string("chat"));
    QVERIFY(!compose->isChecked());
    // The chosen segment stays chosen: unchecking it chooses nothing.
    chat->setChecked(false);
    QCOMPARE(mode(), std::string("chat"));
    QVERIFY(chat->isChecked());
    QTest::mouseClick(chat, Qt::LeftButton);
    QCOMPARE(mode(), std::string("chat"));
    QVERIFY(chat->isChecked());
  }

  void aProposalForALoneFileIsNamedAsOpenedAndItsCardFollowsUndo() {
    tonvel_testing::TempDir dir;
    const auto file = dir.path() / "tune.tonvel";
    const std::string before = "composition \"Tune\" {}\n";
    const std::string after = "composition \"Tune\" {}\n// a second note\n";
    std::ofstream(file) << before;
    Shell shell;
    shell.settings.values["assistantProvider"] = QStringLiteral("local");
    DocumentWindow* w = shell.open(file);
    QVERIFY(w);
    auto& project = w->root().model().project();
    const std::string main = project.main_path();
    QCOMPARE(main, std::string("src/main.tonvel"));

    AssistantSpace* space = assistant_of(w);
    QVERIFY(space);
    QVERIFY(QTest::qWaitFor([&] { return space->agent() != nullptr; }, kAssistantWaitMs));
    shell.ui.http->results.push_back(tonvel_ui::models::HTTPAnswer{proposal_reply(main, after), 200});
    shell.ui.http->results.push_back(tonvel_ui::models::HTTPAnswer{
        chat_reply(QJsonObject{{"role", "assistant"}, {"content", "A proposal waits for you."}}, "stop"), 200});
    space->input()->setFocus();
    QTest::keyClicks(space->input(), "Add a note");
    QTest::keyClick(space->input(), Qt::Key_Return);
    QVERIFY(wait_answering(shell, [&] { return !space->agent()->is_working(); }));
    QCOMPARE(space->agent()->proposals().size(), std::size_t{1});
    QCoreApplication::processEvents();

    // The card names the file as it was opened; the stored key stays.
    auto card = [&] { return space->findChild<tonvel_ui::views::ProposalCard*>(); };
    QVERIFY(card());
    QCOMPARE(card()->accessibleName(), QStringLiteral("Proposal for tune.tonvel: Adds a second note."));
    bool named = false;
    for (auto* label : card()->findChildren<QLabel*>()) named |= label->text() == QStringLiteral("tune.tonvel");
    QVERIFY(named);
    QCOMPARE(space->agent()->proposals().front().path, main);

    QTest::mouseClick(card()->accept_button(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The new card and journal rows show at the next turn of the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(*project.text(main), after);
    QCOMPARE(card_state(card()), QStringLiteral("Accepted"));
    // The journal's row of the decision names the file likewise.
    QCOMPARE(space->agent()->actions().back().input, main);
    bool journal_named = false;
    for (auto* label : space->findChildren<QLabel*>()) {
      journal_named |= label->isVisibleTo(space) && label->text() == QStringLiteral("tune.tonvel") &&
                       !card()->isAncestorOf(label);
    }
    QVERIFY(journal_named);

    // Undo in the window takes the change back, and the card says so; a
    // redo brings both back. (The message field keeps its own undo.)
    space->setFocus();
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(*project.text(main), before);
    QCOMPARE(card_state(card()), QStringLiteral("Undone"));
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(*project.text(main), after);
    QCOMPARE(card_state(card()), QStringLiteral("Accepted"));
  }

  // A reply's bubble fits its text: its fill is as tall as the text's
  // lines and its margins, whatever the text's length.
  void aReplysBubbleIsAsTallAsItsText() {
    Shell shell;
    shell.settings.values["assistantProvider"] = QStringLiteral("local");
    DocumentWindow* w = shell.window();
    AssistantSpace* space = assistant_of(w);
    QVERIFY(space);
    QVERIFY(QTest::qWaitFor([&] { return space->agent() != nullptr; }, kAssistantWaitMs));
    const QString answers[] = {
        QStringLiteral("Short."),
        QStringLiteral("A longer answer that wraps over several lines of the column, written as a model writes "
                       "when it explains a diagnostic: what the code means, why the compiler refused it, and what "
                       "to write instead, with `code` and **emphasis** in it, then a second sentence of the same."),
    };
    for (const QString& answer : answers) {
      shell.ui.http->results.push_back(tonvel_ui::models::HTTPAnswer{
          chat_reply(QJsonObject{{"role", "assistant"}, {"content", answer}}, "stop"), 200});
      space->input()->setFocus();
      QTest::keyClicks(space->input(), "Explain");
      QTest::keyClick(space->input(), Qt::Key_Return);
      QVERIFY(wait_answering(shell, [&] { return !space->agent()->is_working(); }));
    }
    QCoreApplication::processEvents();
    QCOMPARE(space->bubbles().size(), std::size_t{4});
    for (std::size_t i : {std::size_t{1}, std::size_t{3}}) {
      tonvel_ui::views::MessageBubble* bubble = space->bubbles()[i];
      tonvel_ui::views::DocTextBlock* text = bubble->text_block();
      QVERIFY(text);
      QWidget* fill = text->parentWidget();
      const int lines = static_cast<int>(std::ceil(text->document()->size().height()));
      QCOMPARE(text->height(), lines);
      QCOMPARE(fill->height(), lines + 14);
      QCOMPARE(bubble->height(), fill->height());
    }
  }
};

TONVEL_QT_TEST(AssistantWindowTest)
#include "assistant_window_test.moc"

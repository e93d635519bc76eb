// A message bubble as the chat builds it from what a provider answered: a
// 60 MiB answer (which the transport accepts) is cut with a note by the
// client's reader, and its bubble, plain text that scrolls, is built and
// drawn at once; a short answer keeps its styles.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <limits>
#include <memory>

#include "tonvel_design/testing/qt_test_registry.hpp"
#include "tonvel_ui/core/assistant/message_text.hpp"
#include "tonvel_ui/core/assistant/openai_chat.hpp"
#include "tonvel_ui/core/assistant/provider_answer.hpp"
#include "tonvel_ui/testing/view_test_support.hpp"
#include "tonvel_ui/views/assistant/message_bubble.hpp"
#include "tonvel_ui/views/documentation/doc_text_block.hpp"

using namespace tonvel_ui;
using Role = core::AssistantMessage::Role;

class MessageBubbleTest : public QObject {
  Q_OBJECT

 private slots:
  void aSixtyMebibyteAnswerIsCutAndItsBubbleBuiltQuickly() {
    const std::size_t size = std::size_t{60} << 20;
    std::string body = "{\"choices\":[{\"message\":{\"content\":\"";
    body.reserve(size + 100);
    // Words and line breaks, as a runaway model writes them.
    while (body.size() < size) body += "la la la la la la la la la la la la la la\\n";
    body += "\"},\"finish_reason\":\"stop\"}]}";
    const auto reply = core::openai_chat::parse(body, 200);
    body = std::string();
    QVERIFY(reply);
    QVERIFY(reply->text.ends_with(core::kAnswerCutNote));
    QVERIFY(reply->text.size() < 70000);
    const core::AssistantMessage message = core::AssistantMessage::make(Role::Assistant, reply->text);
    QVERIFY(core::is_long_message(message));

    // Built, laid out in the column and drawn; the best of three, so that a
    // busy machine does not fail it.
    views::testing::NoDialogs ui;
    QWidget column;
    column.resize(800, 600);
    std::unique_ptr<views::MessageBubble> bubble;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
      QElapsedTimer clock;
      clock.start();
      bubble = std::make_unique<views::MessageBubble>(message, ui, &column);
      bubble->setGeometry(0, 0, 800, bubble->heightForWidth(800));
      bubble->show();
      static_cast<void>(bubble->grab());
      best = std::min(best, clock.elapsed());
    }
    QVERIFY2(best < 100, qPrintable(QStringLiteral("%1 ms").arg(best)));

    // Plain text that scrolls, 20 lines high, as wide as the column allows,
    // ending in the note.
    QPlainTextEdit* text = bubble->long_text();
    QVERIFY(text != nullptr);
    QVERIFY(bubble->text_block() == nullptr);
    QCOMPARE(text->toPlainText(), QString::fromStdString(reply->text));
    QVERIFY(text->toPlainText().endsWith(QStringLiteral("longer than 64000 characters.]")));
    QCOMPARE(text->height(), core::kLongMessageLines * text->fontMetrics().lineSpacing());
    QCOMPARE(text->width(), 800 - 40 - 20);
    QVERIFY(text->verticalScrollBar()->maximum() > 0);
  }

  // Under the bound, an answer keeps its styles and its bubble its width.
  void aShortAnswerKeepsItsStyles() {
    views::testing::NoDialogs ui;
    const views::MessageBubble bubble(core::AssistantMessage::make(Role::Assistant, "**Bold** and `code`."), ui);
    QVERIFY(bubble.long_text() == nullptr);
    QVERIFY(bubble.text_block() != nullptr);
    QCOMPARE(bubble.text_block()->toPlainText(), QStringLiteral("Bold and code."));
    const views::MessageBubble user(core::AssistantMessage::make(Role::User, std::string(8001, 'u')), ui);
    QVERIFY(user.long_text() != nullptr);
    QCOMPARE(user.accessibleName(), QStringLiteral("You: ") + QString(8001, QLatin1Char('u')));
  }
};

TONVEL_QT_TEST(MessageBubbleTest)
#include "message_bubble_test.moc"

#pragma once
// One message of the assistant's conversation: a rounded bubble, the
// user's at the trailing side, the model's answers and the notices at the
// leading side, as tall as its text at the width it gets. The text is
// selectable; a link in an answer opens only when it is an http or https
// address, through the UI services. A long message (core's
// is_long_message) is plain text in a bubble as wide as the column and 20
// lines high, which scrolls. Read by assistive technologies as one
// element: the role's prefix and the text.

#include <QWidget>

#include "tonvel_ui/core/assistant/assistant_records.hpp"

class QPlainTextEdit;

namespace tonvel_ui::views {

class DocTextBlock;
class UiServices;

class MessageBubble : public QWidget {
  Q_OBJECT

 public:
  MessageBubble(const core::AssistantMessage& message, UiServices& ui, QWidget* parent = nullptr);

  const tonvel_project::Uuid& id() const { return id_; }
  core::AssistantMessage::Role role() const { return role_; }
  // The text of a message that is not long, else none.
  DocTextBlock* text_block() const { return text_; }
  // The text of a long message, else none.
  QPlainTextEdit* long_text() const { return long_text_; }

 private:
  tonvel_project::Uuid id_;
  core::AssistantMessage::Role role_;
  DocTextBlock* text_ = nullptr;
  QPlainTextEdit* long_text_ = nullptr;
};

}  // namespace tonvel_ui::views

#include "tonvel_ui/views/assistant/message_bubble.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <algorithm>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/assistant/message_text.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/documentation/doc_text_block.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/ui_services.hpp"

namespace tonvel_ui::views {

namespace {

using Role = core::AssistantMessage::Role;

// The text's padding above and below inside the bubble.
constexpr int kBubblePadY = 7;

// The rounded fill behind the text: the accent at 18 % for the user, the
// well for answers, the warning colour at 10 % for notices.
class BubbleBack final : public QWidget {
 public:
  BubbleBack(Role role, QWidget* parent) : QWidget(parent), role_(role) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const td::Appearance ap = tw::appearance_of(*this);
    QColor fill;
    if (role_ == Role::User) {
      fill = tw::to_qcolor(td::color(td::ColorToken::accent, ap));
      fill.setAlphaF(0.18f);
    } else if (role_ == Role::Notice) {
      fill = tw::to_qcolor(td::color(td::ColorToken::warning, ap));
      fill.setAlphaF(0.10f);
    } else {
      fill = tw::to_qcolor(td::color(td::ColorToken::well, ap));
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(path, fill);
  }

 private:
  Role role_;
};

}  // namespace

MessageBubble::MessageBubble(const core::AssistantMessage& message, UiServices& ui, QWidget* parent)
    : QWidget(parent), id_(message.id), role_(message.role) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* back = new BubbleBack(role_, this);
  auto* inside = new QHBoxLayout(back);
  inside->setContentsMargins(tw::to_margins(td::metrics::inset, kBubblePadY));
  const bool long_message = core::is_long_message(message);
  if (long_message) {
    // Plain, kLongMessageLines lines high; it scrolls and lays out only
    // what it shows.
    long_text_ = new TokenPlainText(qt_text(message.text), {core::kBubbleTextSize, td::FontWeight::regular},
                                    role_ == Role::Notice ? td::ColorToken::warning : td::ColorToken::text,
                                    std::nullopt, back);
    long_text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    long_text_->document()->setDocumentMargin(0);
    long_text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    long_text_->setFixedHeight(core::kLongMessageLines * long_text_->fontMetrics().lineSpacing());
    inside->addWidget(long_text_);
  } else {
    text_ = new DocTextBlock(core::message_pieces(message), 0, back);
    if (role_ == Role::Notice) text_->set_base_color(td::ColorToken::warning);
    inside->addWidget(text_);
    // A short message stays on one line; a long one wraps at a readable
    // width.
    text_->setMinimumWidth(std::min(text_->sizeHint().width(), 420));
    connect(text_, &DocTextBlock::linkActivated, this, [&ui](const QString& address) {
      // Only web links are links at all; check again before opening.
      const auto target = core::InlineText::target(address.toStdString());
      if (target && core::is_web_target(*target)) ui.open_web_address(qt_text(*target));
    });
  }
  const int spacer = 40;
  // A long message's bubble takes the column's width.
  const int stretch = long_message ? 0 : 1;
  if (role_ == Role::User) {
    if (stretch > 0) row->addStretch(stretch);
    row->addSpacing(spacer);
    row->addWidget(back, 1 - stretch);
  } else {
    row->addWidget(back, 1 - stretch);
    row->addSpacing(spacer);
    if (stretch > 0) row->addStretch(stretch);
  }
  const QString spoken = qt_text(core::message_prefix(role_)) + qt_text(message.text);
  setAccessibleName(spoken);
  if (text_ != nullptr) text_->setAccessibleName(spoken);
  if (long_text_ != nullptr) long_text_->setAccessibleName(spoken);
}

}  // namespace tonvel_ui::views

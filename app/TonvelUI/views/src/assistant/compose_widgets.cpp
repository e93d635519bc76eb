/*
 * Paints the rounded input wells and text-style links used around the assistant's compose area.
 * ComposeWell fills a rounded rect in the well colour and can draw a one-pixel border. With the
 * focus border, hold() watches the held widget so that the border repaints in the accent colour
 * while that widget has focus. ComposeLink is a button that paints only its text, and underlines
 * it on hover or keyboard focus.
 */
#include "tonvel_ui/views/assistant/compose_widgets.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"

namespace tonvel_ui::views {

namespace {

constexpr double kWellRadius = 6;

}  // namespace

ComposeWell::ComposeWell(Border border, QWidget* parent) : QWidget(parent), border_(border) {}

void ComposeWell::hold(QWidget* content, int inset) {
  content_ = content;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(inset, inset, inset, inset);
  layout->addWidget(content);
  // Only the focus border depends on the content's focus, so only that variant needs to watch
  // focus changes.
  if (border_ == Border::focus) content->installEventFilter(this);
}

bool ComposeWell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  // The event is passed on unchanged, so the content still handles its own focus in and out.
  return QWidget::eventFilter(watched, event);
}

void ComposeWell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset puts the one-pixel antialiased stroke on pixel centres, so the edges are
  // not clipped by the widget's bounds.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kWellRadius, kWellRadius);
  p.fillPath(shape, tw::token_color(td::ColorToken::well, *this));
  if (border_ == Border::none) return;
  const bool focused = content_ && content_->hasFocus();
  p.setPen(QPen(tw::token_color(focused ? td::ColorToken::accent : td::ColorToken::hairline, *this), 1));
  p.drawPath(shape);
}

ComposeLink::ComposeLink(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setAccessibleName(text);
  setFont(tw::to_qfont(td::fonts::body));
  setCursor(Qt::PointingHandCursor);
  // Tab only, so clicking the link activates it without taking keyboard focus.
  setFocusPolicy(Qt::TabFocus);
  // Hover attribute makes Qt repaint on enter and leave, which keeps underMouse() in paintEvent
  // current.
  setAttribute(Qt::WA_Hover);
}

QSize ComposeLink::sizeHint() const {
  const QFontMetrics metrics(font());
  // Two extra pixels leave one pixel on each side, matching the rect that paintEvent shrinks by
  // one before drawing the text.
  return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
}

void ComposeLink::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont shown = font();
  shown.setUnderline(underMouse() || hasFocus());
  p.setFont(shown);
  p.setPen(tw::token_color(td::ColorToken::wave, *this));
  p.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace tonvel_ui::views

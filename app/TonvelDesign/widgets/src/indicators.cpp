/*
 * Four small display widgets hand their state to the core's drawing functions and replay the
 * display list they return in paintEvent: a checkable chip, a status badge, a caption-and-value
 * readout and an empty-state panel. Sizes come from core constants or from text measured in the
 * core fonts, rounded up to whole pixels. Setters store the new state, keep the accessible name in
 * step and call update; they call updateGeometry only when the size hint can change.
 */
#include "tonvel_design/widgets/indicators.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "tonvel_design/core/panels.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

namespace {
// Rounds up so a fractional core size never loses its last pixel: 23.2 becomes 24.
int whole(double v) { return static_cast<int>(std::ceil(v)); }
}  // namespace

ToggleChip::ToggleChip(const QString& text, core::Rgba tint, const QString& help, QWidget* parent)
    : QAbstractButton(parent), tint_(tint) {
  setText(text);
  setCheckable(true);
  setToolTip(help);
  setAccessibleName(help);
  setFocusPolicy(Qt::TabFocus);
  // The hint depends only on core constants, not on the text, so the size can be fixed once here.
  setFixedSize(sizeHint());
}

QSize ToggleChip::sizeHint() const {
  return {whole(core::toggle_chip::kWidth), whole(core::toggle_chip::kHeight)};
}

void ToggleChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, core::toggle_chip::display(text().toStdString(), isChecked(), tint_,
                                       appearance_of(*this)));
}

StatusBadge::StatusBadge(const QString& text, core::Rgba color, bool busy, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), busy_(busy) {
  setAccessibleName(text);
  setFixedHeight(whole(core::status_badge::kHeight));
}

void StatusBadge::set_text(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void StatusBadge::set_busy(bool busy) {
  busy_ = busy;
  // Busy changes the badge's width through status_badge::width, so the layout is told; set_color
  // changes no size and only repaints.
  updateGeometry();
  update();
}

void StatusBadge::set_color(core::Rgba color) {
  color_ = color;
  update();
}

double StatusBadge::text_width() const {
  return QFontMetricsF(to_qfont(core::fonts::label)).horizontalAdvance(text_);
}

QSize StatusBadge::sizeHint() const {
  return {whole(core::status_badge::width(text_width(), busy_)), whole(core::status_badge::kHeight)};
}

void StatusBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, core::status_badge::display(text_.toStdString(), text_width(), color_, busy_,
                                        appearance_of(*this)));
}

Readout::Readout(const QString& caption, const QString& value, QWidget* parent)
    : QWidget(parent), caption_(caption), value_(value), widest_(value_width(value)) {
  setAccessibleName(caption);
}

double Readout::value_width(const QString& value) const {
  return QFontMetricsF(to_qfont(core::fonts::value)).horizontalAdvance(value);
}

void Readout::set_value(const QString& value) {
  if (value == value_) return;
  value_ = value;
  const double w = value_width(value_);
  // The hint only grows: widest_ keeps the widest value seen, so the readout never shrinks when
  // its value gets shorter; after "120.5" then "9.0", the width stays that of "120.5".
  if (w > widest_) {
    widest_ = w;
    updateGeometry();
  }
  update();
}

QSize Readout::sizeHint() const {
  const double w = std::max({QFontMetricsF(to_qfont(core::fonts::caption)).horizontalAdvance(caption_),
                             value_width(value_), widest_});
  return {whole(w), whole(core::readout::height())};
}

void Readout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, core::readout::display(caption_.toStdString(), value_.toStdString(), width(),
                                   appearance_of(*this)));
}

EmptyState::EmptyState(const QString& title, const QString& message, const QString& symbol,
                       QWidget* parent)
    : QWidget(parent), title_(title), message_(message), symbol_(symbol) {
  setAccessibleName(title);
}

void EmptyState::set_texts(const QString& title, const QString& message) {
  if (title == title_ && message == message_) return;
  title_ = title;
  message_ = message;
  setAccessibleName(title);
  // Only this setter gives the message as the accessible description; the constructor sets the
  // name alone.
  setAccessibleDescription(message);
  update();
}

void EmptyState::paintEvent(QPaintEvent*) {
  namespace es = core::empty_state;
  const double mw = es::message_width(width());
  const double title_h = QFontMetricsF(to_qfont(core::fonts::title)).height();
  // The message is measured word-wrapped at es::message_width of the widget's width, in a box of
  // practically unbounded height, so the height returned is that of the whole wrapped text.
  const QRectF message_box = QFontMetricsF(to_qfont(es::kMessageFont))
                                 .boundingRect(QRectF(0, 0, mw, 1e6),
                                               Qt::AlignHCenter | Qt::TextWordWrap, message_);
  QPainter p(this);
  replay(p, es::display(title_.toStdString(), message_.toStdString(), symbol_.toStdString(),
                        title_h, message_box.height(), width(), height(), appearance_of(*this)));
}

}  // namespace tonvel_design::widgets

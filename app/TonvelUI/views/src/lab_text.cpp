/*
 * Themed building blocks for the lab views: labels, read-only plain text, hairlines and bands
 * whose colours come from design tokens. Each resolves its token again on every palette change, so
 * it follows the appearance. TokenLabel keeps the full text apart from what it shows, eliding to
 * its width when asked and always giving the full text as its accessible name. Free helpers build
 * an upright scroll area, a well-coloured side panel and a centred column of capped width. Two
 * painting helpers draw a focus ring and a rounded fill.
 */
#include "tonvel_ui/views/lab_text.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"

namespace tonvel_ui::views {

TokenLabel::TokenLabel(const QString& text, const td::FontSpec& font, td::ColorToken color, QWidget* parent)
    : QLabel(parent), full_text_(text), color_(color) {
  // Outside text (names and docs of the registry) is never read as markup.
  setTextFormat(Qt::PlainText);
  // The font is set before the text so a first elision measures with it.
  setFont(tw::to_qfont(font));
  apply_color();
  apply_text();
}

// Unchanged text returns early, skipping setText and the accessible name.
void TokenLabel::set_full_text(const QString& text) {
  if (text == full_text_) return;
  full_text_ = text;
  apply_text();
}

void TokenLabel::set_token(td::ColorToken color) {
  color_ = color;
  apply_color();
}

// A new font changes text widths, so the shown text is elided again.
void TokenLabel::set_font_spec(const td::FontSpec& font) {
  setFont(tw::to_qfont(font));
  apply_text();
}

// Any mode other than Qt::ElideNone makes the shown text follow the label's width from here on.
void TokenLabel::set_elide(Qt::TextElideMode mode) {
  elide_ = mode;
  apply_text();
}

void TokenLabel::changeEvent(QEvent* event) {
  // The appearance comes with the palette: a new one may need the token's
  // other colour. Setting it raises this event again, which then finds the
  // colour right and stops.
  if (event->type() == QEvent::PaletteChange) apply_color();
  QLabel::changeEvent(event);
}

void TokenLabel::resizeEvent(QResizeEvent* event) {
  // The base resize runs first so contentsRect() already has the new width when the text is elided
  // again.
  QLabel::resizeEvent(event);
  if (elide_ != Qt::ElideNone) apply_text();
}

void TokenLabel::apply_color() {
  const QColor wanted = tw::token_color(color_, *this);
  // Setting only a changed colour is what ends the PaletteChange loop described in changeEvent.
  if (palette().color(QPalette::WindowText) == wanted) return;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, wanted);
  setPalette(p);
}

void TokenLabel::apply_text() {
  if (elide_ == Qt::ElideNone) {
    setText(full_text_);
  } else {
    // The text is elided to the contents width. A name too long for 100 px ends in an ellipsis,
    // while the accessible name below keeps it whole.
    setText(QFontMetricsF(font()).elidedText(full_text_, elide_, contentsRect().width()));
  }
  setAccessibleName(full_text_);
}

Hairline::Hairline(QWidget* parent) : Hairline(Qt::Horizontal, parent) {}

// One pixel thick across and stretching along its length; a horizontal line fills its layout's
// width.
Hairline::Hairline(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
  if (orientation == Qt::Horizontal) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

void Hairline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::hairline, *this));
}

// Read-only, frameless text. Without a fill token the base is transparent and the viewport does
// not paint, so the parent shows through.
TokenPlainText::TokenPlainText(const QString& text, const td::FontSpec& font, td::ColorToken color,
                               std::optional<td::ColorToken> fill, QWidget* parent)
    : QPlainTextEdit(parent), color_(color), fill_(fill) {
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  setFont(tw::to_qfont(font));
  if (!fill_) viewport()->setAutoFillBackground(false);
  apply_colors();
  setPlainText(text);
}

void TokenPlainText::changeEvent(QEvent* event) {
  // As TokenLabel's: setting the colours raises this event again, which
  // then finds them right.
  if (event->type() == QEvent::PaletteChange) apply_colors();
  QPlainTextEdit::changeEvent(event);
}

// Both colours are compared before setting, so an unchanged palette is never set again.
void TokenPlainText::apply_colors() {
  const td::Appearance look = tw::appearance_of(*this);
  const QColor text = tw::to_qcolor(td::color(color_, look));
  const QColor base = fill_ ? tw::to_qcolor(td::color(*fill_, look)) : QColor(Qt::transparent);
  if (palette().color(QPalette::Base) == base && palette().color(QPalette::Text) == text) return;
  QPalette p = palette();
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::Text, text);
  setPalette(p);
}

TokenBand::TokenBand(td::ColorToken color, QWidget* parent) : QWidget(parent), color_(color) {}

void TokenBand::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(color_, *this));
}

namespace {

// Never scrolled across, the area is at least as wide as what it holds
// needs beside its bar; narrower, the layout would cut the content's right
// edge off where no scrolling reaches it. A change of what the content
// needs goes on to the layout the area stands in.
class UprightScroll final : public QScrollArea {
 public:
  // With content whose minimum width is 300, a 15-pixel bar and no frame, the area asks for at
  // least 315.
  QSize minimumSizeHint() const override {
    QSize hint = QScrollArea::minimumSizeHint();
    if (const QWidget* content = widget()) {
      const int needed = content->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
      hint.setWidth(std::max(hint.width(), needed));
    }
    return hint;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

}  // namespace

// Returns an unparented area; whoever adds it to a layout takes ownership. Content may be null and
// set later. A resizable widget keeps the content at the area's width.
QScrollArea* upright_scroll(QWidget* content) {
  auto* scroll = new UprightScroll;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  if (content != nullptr) scroll->setWidget(content);
  return scroll;
}

// The panel is unparented and fixed to width. The caller fills the returned column.
WellPanel well_panel(int width, double margin, int spacing) {
  auto* panel = new TokenBand(td::ColorToken::well);
  panel->setFixedWidth(width);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(tw::to_margins(margin));
  column->setSpacing(spacing);
  return {panel, column};
}

// The side stretches of 1 against the body's 100 let the body take almost all the room, up to
// max_width. Beyond that the rest splits evenly: in 1000 pixels with max_width 600, the body gets
// 600 and each side 200.
QVBoxLayout* centred_column(QWidget* panel, int max_width, double margin, int spacing) {
  auto* outer = new QHBoxLayout(panel);
  outer->setContentsMargins(tw::to_margins(margin));
  auto* body = new QWidget(panel);
  body->setMaximumWidth(max_width);
  outer->addStretch(1);
  outer->addWidget(body, 100);
  outer->addStretch(1);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

void paint_focus_ring(QPainter& p, const QWidget& widget, double radius) {
  // Drawn only while the widget has the focus.
  if (!widget.hasFocus()) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(tw::token_color(td::ColorToken::accent, widget), 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  // Insetting by 2.5 keeps the 1-pixel dotted pen inside the widget, centred on pixel centres.
  p.drawRoundedRect(QRectF(widget.rect()).adjusted(2.5, 2.5, -2.5, -2.5), radius, radius);
}

void fill_rounded(QPainter& p, const QRectF& box, double radius, const QColor& color) {
  // Antialiasing stays switched on in the painter after this returns.
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(box, radius, radius);
  p.fillPath(shape, color);
}

}  // namespace tonvel_ui::views

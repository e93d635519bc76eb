/*
 * A titled panel. Its header, with the title and an optional symbol, is painted from the core
 * panel display list. An optional accessory widget sits in the header at the place core's layout
 * gives it. One content widget fills a vertical layout below the header. The panel deletes an
 * accessory or content that is replaced. Its size hints are widened so the header always fits.
 */
#include "tonvel_design/widgets/panel.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_design/core/panels.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

namespace panel = core::panel;

Panel::Panel(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent), title_(title), symbol_(symbol), body_(new QVBoxLayout(this)) {
  setAccessibleName(title);
  // The content fills everything below the header and its divider.
  const auto top = static_cast<int>(panel::layout(0, 0, 0).content.y);
  body_->setContentsMargins(0, top, 0, 0);
  body_->setSpacing(0);
}

void Panel::set_accessory(QWidget* accessory) {
  if (accessory == accessory_) return;
  // Because the QPointer goes null if the old accessory was destroyed elsewhere, deleting it here
  // is then a no-op.
  delete accessory_.data();
  accessory_ = accessory;
  if (accessory) {
    accessory->setParent(this);
    // A widget that has been reparented is hidden until it is shown again.
    accessory->show();
  }
  place_accessory();
  updateGeometry();
}

void Panel::set_content(QWidget* content) {
  if (content == content_) return;
  delete content_.data();
  content_ = content;
  // Adding the content to the layout reparents it to the panel.
  if (content) body_->addWidget(content);
  updateGeometry();
}

int Panel::header_width() const {
  QFont font = to_qfont(core::fonts::label);
  font.setLetterSpacing(QFont::AbsoluteSpacing, panel::kTitleKerning);
  // The title is measured in upper case with the title kerning.
  const double title = QFontMetricsF(font).horizontalAdvance(title_.toUpper());
  const double accessory = accessory_ ? accessory_->sizeHint().width() : 0;
  // Rounding up keeps a fractional width from clipping the header.
  return static_cast<int>(std::ceil(panel::header_width(title, !symbol_.isEmpty(), accessory)));
}

QSize Panel::sizeHint() const {
  const QSize body = QWidget::sizeHint();
  return {std::max(body.width(), header_width()), body.height()};
}

QSize Panel::minimumSizeHint() const {
  const QSize body = QWidget::minimumSizeHint();
  return {std::max(body.width(), header_width()), body.height()};
}

void Panel::place_accessory() {
  if (!accessory_) return;
  const auto layout = panel::layout(width(), height(), accessory_->sizeHint().width());
  // The accessory is capped at the header's height and centred in it: with a header of 28 and a
  // hint of 20, y is 4.
  const int h = std::min(accessory_->sizeHint().height(), static_cast<int>(panel::kHeaderHeight));
  accessory_->setGeometry(static_cast<int>(layout.accessory.x), static_cast<int>((panel::kHeaderHeight - h) / 2),
                          static_cast<int>(layout.accessory.w), h);
}

void Panel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  place_accessory();
}

bool Panel::event(QEvent* e) {
  // An accessory that changed its size hint takes its new place.
  if (e->type() == QEvent::LayoutRequest) place_accessory();
  return QWidget::event(e);
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, panel::display(title_.toStdString(), symbol_.toStdString(), width(), height(), appearance_of(*this)));
}

}  // namespace tonvel_design::widgets

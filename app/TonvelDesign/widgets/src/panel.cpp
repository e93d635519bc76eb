#include "tonvel_design/widgets/panel.hpp"

#include <QPainter>

#include "tonvel_design/core/panels.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_design::widgets {

namespace panel = core::panel;

Panel::Panel(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent), title_(title), symbol_(symbol) {
  setAccessibleName(title);
}

void Panel::set_accessory(QWidget* accessory) {
  accessory_ = accessory;
  if (accessory) accessory->setParent(this);
  place();
}

void Panel::set_content(QWidget* content) {
  content_ = content;
  if (content) content->setParent(this);
  place();
}

void Panel::place() {
  const double accessory_width = accessory_ ? accessory_->sizeHint().width() : 0;
  const auto layout = panel::layout(width(), height(), accessory_width);
  if (accessory_) {
    const int h = std::min(accessory_->sizeHint().height(), static_cast<int>(panel::kHeaderHeight));
    accessory_->setGeometry(static_cast<int>(layout.accessory.x),
                            static_cast<int>((panel::kHeaderHeight - h) / 2),
                            static_cast<int>(layout.accessory.w), h);
    accessory_->show();
  }
  if (content_) {
    content_->setGeometry(static_cast<int>(layout.content.x), static_cast<int>(layout.content.y),
                          static_cast<int>(layout.content.w), static_cast<int>(layout.content.h));
    content_->show();
  }
}

void Panel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  place();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  replay(p, panel::display(title_.toStdString(), symbol_.toStdString(), width(), height(),
                           appearance_of(*this)));
}

}  // namespace tonvel_design::widgets

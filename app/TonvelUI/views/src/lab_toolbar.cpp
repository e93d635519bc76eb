#include "tonvel_ui/views/lab_toolbar.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/flow_rows.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"

namespace tonvel_ui::views {

namespace {

// The bar's controls in rows of LabToolbar::kHeight that fit its width, each
// control at its preferred width (a row's width at most) and centred in its
// row. Hidden controls take no room.
class ToolbarRows final : public QLayout {
 public:
  explicit ToolbarRows(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
  ~ToolbarRows() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return rows_at(width) * LabToolbar::kHeight; }

  // One row of every control.
  QSize sizeHint() const override {
    int w = 2 * LabToolbar::kPadding;
    int shown = 0;
    for (const QLayoutItem* item : items_)
      if (!item->isEmpty()) {
        w += item->sizeHint().width();
        ++shown;
      }
    return {w + std::max(shown - 1, 0) * LabToolbar::kSpacing, LabToolbar::kHeight};
  }
  // The widest control alone in a row.
  QSize minimumSize() const override {
    int w = 0;
    for (const QLayoutItem* item : items_)
      if (!item->isEmpty()) w = std::max(w, item->minimumSize().width());
    return {w + 2 * LabToolbar::kPadding, LabToolbar::kHeight};
  }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const std::vector<QLayoutItem*> shown = shown_items();
    const std::vector<core::FlowPlace> places = place(shown, rect.width());
    const int inner = std::max(rect.width() - 2 * LabToolbar::kPadding, 0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const QSize hint = shown[i]->sizeHint();
      const int w = std::min(hint.width(), inner);
      const int h = std::min(hint.height(), LabToolbar::kHeight);
      const int top = rect.y() + places[i].row * LabToolbar::kHeight + (LabToolbar::kHeight - h) / 2;
      shown[i]->setGeometry(QRect(rect.x() + static_cast<int>(places[i].x), top, w, h));
    }
  }

  int rows_at(int width) const {
    const std::vector<QLayoutItem*> shown = shown_items();
    return core::flow_row_count(place(shown, width));
  }

 private:
  std::vector<QLayoutItem*> shown_items() const {
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
      if (!item->isEmpty()) shown.push_back(item);
    return shown;
  }
  static std::vector<core::FlowPlace> place(const std::vector<QLayoutItem*>& shown, int width) {
    std::vector<double> widths;
    widths.reserve(shown.size());
    for (const QLayoutItem* item : shown) widths.push_back(item->sizeHint().width());
    return core::flow_rows(widths, width, LabToolbar::kPadding, LabToolbar::kSpacing);
  }

  std::vector<QLayoutItem*> items_;
};

}  // namespace

LabOption::LabOption(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  auto* caption = new TokenLabel(title, td::fonts::caption, td::ColorToken::textSecondary);
  row->addWidget(caption, 0, Qt::AlignVCenter);
  if (content_ != nullptr) {
    row->addWidget(content_, 0, Qt::AlignVCenter);
    // The caption names the control for assistive technologies too, unless
    // the control has a name of its own; a drop-down list reads the caption
    // as its label.
    if (content_->accessibleName().isEmpty()) content_->setAccessibleName(title);
    if (auto* list = qobject_cast<QComboBox*>(content_)) tw::present_as_choice(*list, caption);
  }
}

LabToolbar::LabToolbar(QWidget* parent) : QWidget(parent) {
  new ToolbarRows(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void LabToolbar::add(QWidget* control) { layout()->addWidget(control); }

int LabToolbar::rows() const { return static_cast<const ToolbarRows*>(layout())->rows_at(width()); }

void LabToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A layout holds a bar of fixed height at its one-row hint, whatever the
  // height its width asks for: the bar takes the height of its rows at each
  // new width.
  const int height = heightForWidth(event->size().width());
  if (height > 0 && (height != minimumHeight() || height != maximumHeight())) setFixedHeight(height);
}

void LabToolbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(td::ColorToken::well, *this));
}

}  // namespace tonvel_ui::views

#include "tonvel_ui/views/lab_toolbar.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/lab_text.hpp"

namespace tonvel_ui::views {

namespace td = tonvel_design::core;
namespace tw = tonvel_design::widgets;

namespace {

// The bar's content: the controls on the well colour.
class ToolbarRow final : public QWidget {
 public:
  ToolbarRow() = default;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::well, tw::appearance_of(*this))));
  }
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

LabToolbar::LabToolbar(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setFixedHeight(kHeight);
  // The controls take the focus; the bar scrolls to the one focused.
  setFocusPolicy(Qt::NoFocus);
  auto* content = new ToolbarRow;
  row_ = new QHBoxLayout(content);
  row_->setContentsMargins(kPadding, 0, kPadding, 0);
  row_->setSpacing(kSpacing);
  // Controls gather at the start; what is left over stays at the end.
  row_->addStretch(1);
  setWidget(content);
}

void LabToolbar::add(QWidget* control) { row_->insertWidget(row_->count() - 1, control, 0, Qt::AlignVCenter); }

void LabToolbar::add_stretch() { row_->insertStretch(row_->count() - 1, 1); }

}  // namespace tonvel_ui::views

#include "tonvel_ui/views/assistant/chat_column_layout.hpp"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace tonvel_ui::views {

namespace {

// A row's height at `width`: none for a hidden row, else its height for
// that width (or its preferred one) within its own limits. The widget items
// keep these answers until their widget changes, so asking again is cheap.
int chat_row_height(const QLayoutItem& item, int width) {
  if (item.isEmpty()) return 0;
  const int wanted = item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
  return std::clamp(wanted, item.minimumSize().height(), std::max(item.minimumSize().height(),
                                                                  item.maximumSize().height()));
}

}  // namespace

ChatColumnLayout::ChatColumnLayout(QWidget* parent) : QLayout(parent) {
  // A new font or style on the column changes every row.
  if (parent) parent->installEventFilter(this);
}

ChatColumnLayout::~ChatColumnLayout() {
  for (Row& row : rows_) delete row.item;
}

void ChatColumnLayout::insert_widget(int index, QWidget* widget) {
  addChildWidget(widget);
  // Tells which row redid its own layout, or was shown or hidden.
  widget->installEventFilter(this);
  insert_row(index, new QWidgetItemV2(widget));
}

void ChatColumnLayout::addItem(QLayoutItem* item) { insert_row(count(), item); }

void ChatColumnLayout::insert_row(int index, QLayoutItem* item) {
  const int at = index < 0 || index > count() ? count() : index;
  rows_.insert(rows_.begin() + at, Row{item, -1, 0, QRect()});
  mark_from(static_cast<std::size_t>(at));
  invalidate();
}

QLayoutItem* ChatColumnLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? rows_[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* ChatColumnLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = rows_[static_cast<std::size_t>(index)].item;
  if (QWidget* widget = item->widget()) widget->removeEventFilter(this);
  rows_.erase(rows_.begin() + index);
  // Rows go only when the conversation starts afresh: measure all again,
  // the widest row perhaps gone.
  mark_all();
  invalidate();
  return item;
}

int ChatColumnLayout::count() const { return static_cast<int>(rows_.size()); }

void ChatColumnLayout::mark_from(std::size_t index) const {
  stale_from_ = std::min(stale_from_, index);
  check_ = true;
}

void ChatColumnLayout::mark_all() const { mark_from(0); }

void ChatColumnLayout::invalidate() {
  // Qt says that something in the column changed, not what: the rows that
  // may have changed are measured again before the next use.
  check_ = true;
  QLayout::invalidate();
}

bool ChatColumnLayout::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == parentWidget()) {
    if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::LayoutDirectionChange) {
      mark_all();
    }
  } else if (type == QEvent::LayoutRequest || type == QEvent::ShowToParent || type == QEvent::HideToParent) {
    // Changes come mostly at the end of the chat: look from there.
    for (std::size_t i = rows_.size(); i-- > 0;) {
      if (rows_[i].item->widget() == watched) {
        mark_from(i);
        break;
      }
    }
  }
  return QLayout::eventFilter(watched, event);
}

void ChatColumnLayout::measure(int width) const {
  if (width != width_) {
    width_ = width;
    for (Row& row : rows_) row.height = -1;
    stale_from_ = 0;
    check_ = true;
  }
  if (!check_) return;
  check_ = false;
  std::size_t first_changed = rows_.size();
  // Only the rows that may have changed: from the first marked one on, and
  // the first and the last row, whose contents the workspace changes in
  // place.
  auto remeasure = [&](std::size_t i) {
    Row& row = rows_[i];
    const int height = chat_row_height(*row.item, width);
    if (height != row.height && first_changed == rows_.size()) first_changed = i;
    row.height = height;
    if (!row.item->isEmpty()) {
      hint_width_ = std::max(hint_width_, row.item->sizeHint().width());
      min_width_ = std::max(min_width_, row.item->minimumSize().width());
    }
  };
  const std::size_t from = std::min(stale_from_, rows_.size());
  if (from == 0) {
    hint_width_ = 0;
    min_width_ = 0;
  } else {
    remeasure(0);
  }
  for (std::size_t i = std::max<std::size_t>(from, from == 0 ? 0 : 1); i < rows_.size(); ++i) remeasure(i);
  if (from == rows_.size() && rows_.size() > 1) remeasure(rows_.size() - 1);
  first_changed = std::min(first_changed, stale_from_);
  const int gap = std::max(0, spacing());
  int y = 0;
  if (first_changed > 0 && first_changed < rows_.size()) {
    const Row& above = rows_[first_changed - 1];
    y = above.item->isEmpty() ? above.top : above.top + above.height + gap;
  }
  for (std::size_t i = first_changed; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    row.top = y;
    if (!row.item->isEmpty()) y += row.height + gap;
  }
  stale_from_ = std::min(stale_from_, first_changed);
  total_ = 0;
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
    if (it->item->isEmpty()) continue;
    total_ = it->top + it->height;
    break;
  }
}

int ChatColumnLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  measure(std::max(0, width - m.left() - m.right()));
  return total_ + m.top() + m.bottom();
}

QSize ChatColumnLayout::sizeHint() const {
  // From what is already measured: asking for another width here would
  // measure every row again.
  const QMargins m = contentsMargins();
  if (width_ < 0) measure(0);
  return {hint_width_ + m.left() + m.right(), total_ + m.top() + m.bottom()};
}

QSize ChatColumnLayout::minimumSize() const {
  const QMargins m = contentsMargins();
  if (width_ < 0) measure(0);
  return {min_width_ + m.left() + m.right(), m.top() + m.bottom()};
}

Qt::Orientations ChatColumnLayout::expandingDirections() const { return {}; }

bool ChatColumnLayout::hasHeightForWidth() const { return true; }

void ChatColumnLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect area = contentsRect();
  measure(std::max(0, area.width()));
  if (area.topLeft() != origin_) {
    origin_ = area.topLeft();
    stale_from_ = 0;
  }
  for (std::size_t i = stale_from_; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    if (row.item->isEmpty()) continue;
    const QRect place(area.left(), area.top() + row.top, area.width(), row.height);
    if (place == row.placed) continue;
    row.item->setGeometry(place);
    row.placed = place;
  }
  stale_from_ = rows_.size();
}

}  // namespace tonvel_ui::views

/*
 * Builds the tempo map pane: a horizontal splitter holding one read-only table for each tempo
 * table of the compiled timeline, or an empty state when there is no timeline. Each table is a
 * title, equal-width column headers, a list view whose rows come from CellRows, and a note.
 * CellsDelegate draws each row's cells in equal shares. set_timeline tears down and rebuilds the
 * whole content each time.
 */
#include "tonvel_ui/views/tempo_map_view.hpp"

#include <QAbstractListModel>
#include <QListView>
#include <QPainter>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/tempo_map.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// Every table's least width, the gap above its divider and the height of
// one row. Its content keeps the inset from its edges.
constexpr int kMinTableWidth = 220;
constexpr int kDividerGap = 4;
constexpr int kRowHeight = 20;

// The rows of one table; a row is one accessible element reading its cells.
class CellRows final : public QAbstractListModel {
 public:
  CellRows(std::vector<std::vector<std::string>> rows, QObject* parent)
      : QAbstractListModel(parent), rows_(std::move(rows)) {}
  // A flat list: only the invisible root has children.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    // UserRole hands the delegate the separate cells to lay out in columns.
    if (role == Qt::UserRole) {
      QStringList cells;
      for (const auto& c : row) cells << qt_text(c);
      return cells;
    }
    // The display and accessible text join the cells, so a screen reader hears a row such as "120,
    // 4/4" as one element.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      QStringList cells;
      for (const auto& c : row) cells << qt_text(c);
      return cells.join(QStringLiteral(", "));
    }
    return {};
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

// Cells side by side, each an equal share of the width, as plain text.
class CellsDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QStringList cells = index.data(Qt::UserRole).toStringList();
    if (cells.isEmpty()) return;
    // Without a widget to ask, the light appearance is used.
    const td::Appearance ap = option.widget ? tw::appearance_of(*option.widget) : td::Appearance::light;
    p->save();
    p->setFont(tw::to_qfont(td::fonts::value));
    p->setPen(tw::to_qcolor(td::color(td::ColorToken::text, ap)));
    // The inset is taken off both sides and the rest is split evenly: a 316-wide row with an inset
    // of 8 and three cells gives each cell 100, starting at 8, 108 and 208.
    const double share = (option.rect.width() - 2.0 * td::metrics::inset) / cells.size();
    for (int i = 0; i < cells.size(); ++i) {
      const QRectF box(option.rect.left() + td::metrics::inset + i * share, option.rect.top(), share,
                       option.rect.height());
      // Text is elided 4 pixels short of its share, which keeps a gap between neighbouring
      // columns.
      const QString text = p->fontMetrics().elidedText(cells[i], Qt::ElideRight, static_cast<int>(box.width()) - 4);
      p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Every row has the same fixed height, which matches setUniformItemSizes on the list.
    return {option.rect.width(), kRowHeight};
  }
};

// Header labels are inset like the delegate's cells and stretch equally, so each header sits over
// its column's share.
QWidget* table(const core::TempoTable& t, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setMinimumWidth(kMinTableWidth);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new TokenLabel(qt_text(t.title).toUpper(), td::fonts::label, td::ColorToken::textSecondary, box);
  title->setContentsMargins(tw::to_margins(td::metrics::inset));
  column->addWidget(title);
  auto* headers = new QWidget(box);
  auto* header_row = new QHBoxLayout(headers);
  header_row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  header_row->setSpacing(0);
  for (std::string_view h : t.headers) {
    header_row->addWidget(new TokenLabel(qt_text(h), td::fonts::caption, td::ColorToken::textTertiary, headers), 1);
  }
  column->addWidget(headers);
  column->addSpacing(kDividerGap);
  column->addWidget(new Hairline(box));
  // With no rows, a "None" line appears; the empty list is still added below it.
  if (t.rows.empty()) {
    auto* none = new TokenLabel(QObject::tr("None"), td::fonts::body, td::ColorToken::textTertiary, box);
    none->setContentsMargins(tw::to_margins(td::metrics::inset));
    column->addWidget(none);
  }
  auto* list = new QListView(box);
  list->setAccessibleName(qt_text(t.title));
  // The model and delegate are parented to the list, so they are deleted together with it.
  list->setModel(new CellRows(t.rows, list));
  list->setItemDelegate(new CellsDelegate(list));
  list->setFrameShape(QFrame::NoFrame);
  list->setUniformItemSizes(true);
  // The list is display only: no selection and no keyboard focus.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setFocusPolicy(Qt::NoFocus);
  list->viewport()->setAutoFillBackground(false);
  column->addWidget(list, 1);
  auto* note = new TokenLabel(qt_text(core::kTempoNote), td::fonts::caption, td::ColorToken::textTertiary, box);
  note->setWordWrap(true);
  note->setContentsMargins(tw::to_margins(td::metrics::inset));
  column->addWidget(note);
  return box;
}

}  // namespace

TempoMapView::TempoMapView(const std::optional<tonvel_bridge::Timeline>& timeline, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)) {
  set_timeline(timeline);
}

void TempoMapView::set_timeline(const std::optional<tonvel_bridge::Timeline>& timeline) {
  // Removes every item and deletes its widget, which leaves the stack empty before new content
  // goes in.
  while (QLayoutItem* item = stack_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Cleared at once, so splitter_ never points at a widget deleted above; it stays null when there
  // is no timeline.
  splitter_ = nullptr;
  if (!timeline) {
    stack_->addWidget(new tw::EmptyState(tr("No tempo map"), tr("Compile the composition first."),
                                         QStringLiteral("metronome"), this));
    return;
  }
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setChildrenCollapsible(false);
  // Tables cannot be collapsed, so each one keeps its 220-pixel minimum width.
  for (const core::TempoTable& t : core::tempo_tables(*timeline)) splitter_->addWidget(table(t, splitter_));
  stack_->addWidget(splitter_);
}

}  // namespace tonvel_ui::views

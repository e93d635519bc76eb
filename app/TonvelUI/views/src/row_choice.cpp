/*
 * Helpers for side lists whose rows are chosen by selecting them. on_row_chosen turns selection
 * changes into a callback with the row's column-0 index. If Qt leaves the selection empty, it
 * reselects the current row on the next event-loop turn. side_choice_list builds a frameless
 * single-selection list that paints no background of its own. side_choice_row and
 * paint_side_choice_tint give a delegate the inset row rectangle and its rounded accent tint.
 */
#include "tonvel_ui/views/row_choice.hpp"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTimer>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"

namespace tonvel_ui::views {

namespace {

// The first selectable row among `indexes`, in column 0.
QModelIndex first_selectable_row(const QModelIndexList& indexes) {
  // Maps every index to column 0, so a selected cell in any column names its row. Gives an invalid
  // index if no row is selectable.
  for (const QModelIndex& index : indexes) {
    const QModelIndex row = index.siblingAtColumn(0);
    if (row.flags() & Qt::ItemIsSelectable) return row;
  }
  return {};
}

// Marks the current row again when nothing is selected any more.
void mark_current_if_empty(QAbstractItemView& view) {
  QItemSelectionModel* selection = view.selectionModel();
  // Nothing to do while the view's signals are blocked, without a selection model, or when a row
  // is already selected again.
  if (view.signalsBlocked() || selection == nullptr || !selection->selectedIndexes().isEmpty()) return;
  const QModelIndex current = selection->currentIndex();
  if (!current.isValid() || !(current.flags() & Qt::ItemIsSelectable)) return;
  // Blocked so the reselect does not reach on_row_chosen's handler and call its callback a second
  // time.
  const QSignalBlocker quiet(&view);
  selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

// Needs the view's selection model to exist at connect time. The view is the connection's context,
// so the handler goes away with it. Changes made while the view's signals are blocked never call
// the callback.
void on_row_chosen(QAbstractItemView& view, std::function<void(const QModelIndex& row)> chosen) {
  QItemSelectionModel* selection = view.selectionModel();
  QObject::connect(
      selection, &QItemSelectionModel::selectionChanged, &view,
      [&view, selection, chosen = std::move(chosen)](const QItemSelection& selected, const QItemSelection&) {
        if (view.signalsBlocked()) return;
        const QModelIndex row = first_selectable_row(selected.indexes());
        if (row.isValid()) {
          // Moves the current index to the chosen row without touching the selection, with signals
          // blocked so no handler runs again.
          if (selection->currentIndex().siblingAtColumn(0) != row) {
            const QSignalBlocker quiet(&view);
            selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
          }
          chosen(row);
          return;
        }
        // Qt clears the selection before it selects the row an action
        // names; only an emptying that no selection follows is kept from.
        if (selection->selectedIndexes().isEmpty()) QTimer::singleShot(0, &view, [&view] { mark_current_if_empty(view); });
      });
}

QListWidget* side_choice_list(const QString& object_name, const QString& accessible_name, int width) {
  auto* list = new QListWidget;
  list->setObjectName(object_name);
  list->setAccessibleName(accessible_name);
  list->setFixedWidth(width);
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Neither the list nor its viewport fills a background, so whatever is behind the list shows
  // through.
  list->viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  return list;
}

// Example: an option rect of 0,0 200×24 becomes 6,1 188×22.
QRectF side_choice_row(const QStyleOptionViewItem& option) { return QRectF(option.rect).adjusted(6, 1, -6, -1); }

void paint_side_choice_tint(QPainter& p, const QStyleOptionViewItem& option, const QRectF& row) {
  namespace td = tonvel_design::core;
  namespace tw = tonvel_design::widgets;
  td::Rgba tint = td::color(td::ColorToken::accent, tw::appearance_of(*option.widget));
  // The accent keeps its colour at 18% of its own opacity.
  tint.a *= 0.18;
  QPainterPath shape;
  shape.addRoundedRect(row, 5, 5);
  p.fillPath(shape, tw::to_qcolor(tint));
}

}  // namespace tonvel_ui::views

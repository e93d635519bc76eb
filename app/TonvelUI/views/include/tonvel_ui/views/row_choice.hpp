#pragma once
// A list or tree whose rows are choices (the wave lab's tools, the
// instrument engines, the library, the manual's contents, the compiler's
// tree): a row is chosen by whatever selects it, once each time: a click,
// the arrow keys, or assistive technologies, whose actions select a row
// without making it the current one (a row's Toggle, the list's row
// selection), after first clearing the selection.
//
// `chosen` hears each selectable row newly selected, in column 0; the row
// becomes the current one, so the arrow keys go on from it. A selection
// the owner makes while the view's signals are blocked (showing the
// model's choice) is not heard. A selection emptied from outside (a row
// toggled off, or the clearing before a new selection) chooses nothing;
// when no row follows, the current row is marked again, as the choice in
// force.
//
// The view keeps its model and selection model from the call on.
//
// The workspaces' side lists of choices (the wave lab's tools, the
// instrument engines) are built and their chosen rows drawn alike here.

#include <QModelIndex>
#include <QRectF>
#include <QString>
#include <functional>

class QAbstractItemView;
class QListWidget;
class QPainter;
class QStyleOptionViewItem;

namespace tonvel_ui::views {

void on_row_chosen(QAbstractItemView& view, std::function<void(const QModelIndex& row)> chosen);

// A side list: frameless, `width` points wide, one row at a time, its rows
// drawn by the caller's delegate over the panel behind the list.
QListWidget* side_choice_list(const QString& object_name, const QString& accessible_name, int width);
// Where a side list's delegate draws a row: inside its cell, 6 points in at
// either side and 1 point at the top and bottom.
QRectF side_choice_row(const QStyleOptionViewItem& option);
// The selected row's look: `row` on a rounded accent tint.
void paint_side_choice_tint(QPainter& p, const QStyleOptionViewItem& option, const QRectF& row);

}  // namespace tonvel_ui::views

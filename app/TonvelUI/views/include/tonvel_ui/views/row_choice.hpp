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

#include <QModelIndex>
#include <functional>

class QAbstractItemView;

namespace tonvel_ui::views {

void on_row_chosen(QAbstractItemView& view, std::function<void(const QModelIndex& row)> chosen);

}  // namespace tonvel_ui::views

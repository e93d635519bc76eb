/*
 * Shows a JSON tree as a flat, scrolling list of rows with a search bar above it. JSONTreeView
 * asks the shared core::JSONTree for its visible rows and hands them to JSONRowModel.
 * JSONRowDelegate paints each row from a row picture and turns clicks on the chevron or reveal
 * area into toggle and reveal signals. Search results are kept as row ids, with an index for the
 * current one; stepping expands the tree down to the match, refills the rows, reselects and
 * scrolls. Every change of expansion ends in refill(), which rebuilds the model and restores the
 * selection by id without emitting selection signals.
 */
#include "tonvel_ui/views/json_tree_view.hpp"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/json_row_picture.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/row_choice.hpp"
#include "tonvel_ui/views/symbol_widgets.hpp"

namespace tonvel_ui::views {

namespace {

// The search bar's height, and the divider between its tools.
constexpr int kTreeBarHeight = 30;
constexpr int kTreeDividerHeight = 14;
// Size of the magnifying-glass symbol at the start of the bar.
constexpr int kTreeSymbolSize = 14;

// Measures the key in the row font so the picture can place the value after it. It is measured
// again on every paint and hit test.
double key_width(const core::JSONRow& row) {
  return QFontMetricsF(tw::to_qfont(core::json_row::kFont)).horizontalAdvance(qt_text(row.key));
}

// Painting and hit testing both build the row's picture here, from the same row and rect size, so
// the clickable areas match what was drawn.
core::JSONRowPicture picture_of(const core::JSONRow& row, bool highlighted, bool has_span, const QRect& rect,
                                td::Appearance ap) {
  return core::json_row_picture(row, highlighted, has_span, key_width(row), rect.width(), rect.height(), ap);
}

// Half-open test: a point on the right or bottom edge is outside. An empty optional, meaning the
// row has no such area, is never hit.
bool contains(const std::optional<td::RectF>& r, QPointF p) {
  return r && p.x() >= r->x && p.x() < r->x + r->w && p.y() >= r->y && p.y() < r->y + r->h;
}

// NoFocus keeps clicks on these buttons from taking the keyboard focus away from where it was.
QToolButton* chevron_button(const char* symbol, const QString& name, QWidget* parent) {
  auto* b = new SymbolButton(symbol, td::ColorToken::textSecondary, parent);
  b->setAccessibleName(name);
  b->setToolTip(name);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// A reset drops every index and the selection in attached views, which is why refill() reselects
// afterwards.
void JSONRowModel::set_rows(std::vector<core::JSONRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Linear scan by id. It returns -1 when the row is not among the current rows, for example when it
// is collapsed away or past the row limit. With duplicate ids the first one wins.
int JSONRowModel::index_of(const std::string& id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// A flat list: only the invisible root has children.
int JSONRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The delegate draws rows itself, so this "key: value" text is not what is painted. It serves the
// display and accessible-text roles.
QVariant JSONRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    const core::JSONRow& r = row(index.row());
    return qt_text(r.key + ": " + r.value);
  }
  return {};
}

JSONRowDelegate::JSONRowDelegate(std::function<bool(const core::JSONRow&)> highlighted,
                                 std::function<bool(const core::JSONRow&)> has_span, QObject* parent)
    : QStyledItemDelegate(parent), highlighted_(std::move(highlighted)), has_span_(std::move(has_span)) {}

// The painter is moved to the row's top-left so the picture works in row-local coordinates from
// (0, 0). save/restore keep that translation from carrying over to the next row.
void JSONRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const JSONRowModel*>(index.model());
  if (!model) return;
  const core::JSONRow& row = model->row(index.row());
  // Falls back to the light appearance when the option carries no widget.
  const td::Appearance ap = option.widget ? tw::appearance_of(*option.widget) : td::Appearance::light;
  painter->save();
  painter->translate(option.rect.topLeft());
  if (option.state & QStyle::State_Selected) {
    // The list's own selection, under the search highlight.
    painter->fillRect(QRectF(0, 0, option.rect.width(), option.rect.height()),
                      tw::to_qcolor(td::with_opacity(td::color(td::ColorToken::accent, ap), 0.12)));
  }
  // The current search match is drawn highlighted over the selection fill.
  tw::replay(*painter, picture_of(row, highlighted_(row), has_span_(row), option.rect, ap).list);
  painter->restore();
}

QSize JSONRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // As narrow as can be: the list lays each row out at its own width.
  return {1, static_cast<int>(core::json_row::kHeight)};
}

// Handles only left-button presses and double clicks on JSONRowModel rows. Any other event type
// goes to the base delegate, and other mouse buttons are left unconsumed.
bool JSONRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  const auto* rows = qobject_cast<const JSONRowModel*>(model);
  const bool press = event->type() == QEvent::MouseButtonPress;
  const bool twice = event->type() == QEvent::MouseButtonDblClick;
  if (!rows || (!press && !twice)) return QStyledItemDelegate::editorEvent(event, model, option, index);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const core::JSONRow& row = rows->row(index.row());
  // Row-local position, matching the translated painting in paint().
  const QPointF at = mouse->position() - option.rect.topLeft();
  // Only the reveal and chevron areas of this picture are read, so it is built unhighlighted in
  // the light appearance.
  const auto pic = picture_of(row, false, has_span_(row), option.rect, td::Appearance::light);
  // A double click sends a press and then a double-click event over the reveal area. Only the
  // press emits, so one double click reveals once, and the second event is still consumed.
  if (contains(pic.reveal, at)) {
    if (press) emit revealRequested(qt_text(row.id));
    return true;
  }
  // The chevron is a button: each press of it toggles, a double click's
  // second press included; elsewhere a double click toggles a container.
  if (contains(pic.chevron, at) || (twice && row.is_container())) {
    emit toggleRequested(qt_text(row.id));
    return true;
  }
  // Returning false leaves the press to the list, so a click elsewhere on a row selects it.
  return false;
}

// Over the reveal area the tooltip names the action. Anywhere else on a row the event is claimed
// and any open tooltip is hidden, so one left from the reveal area does not linger as the pointer
// moves along the row.
bool JSONRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  const auto* rows = qobject_cast<const JSONRowModel*>(index.model());
  if (rows && event->type() == QEvent::ToolTip) {
    const core::JSONRow& row = rows->row(index.row());
    const auto pic = picture_of(row, false, has_span_(row), option.rect, td::Appearance::light);
    if (contains(pic.reveal, QPointF(event->pos() - option.rect.topLeft()))) {
      QToolTip::showText(event->globalPos(), tr("Show in the code"), view);
      return true;
    }
    QToolTip::hideText();
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Right expands, Left collapses, Return or Enter reveals; what these mean is decided by
// JSONTreeView through the signals. Other keys, including Up and Down, keep the list's own
// handling.
void JSONListView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right: emit expandRequested(); break;
    case Qt::Key_Left: emit collapseRequested(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit revealRequested(); break;
    default: QListView::keyPressEvent(event); return;
  }
  event->accept();
}

// Builds the search bar, a hairline and the list, wires them, then fills the rows.
// update_search_bar() runs last so the counter and arrows start hidden while the field is empty.
JSONTreeView::JSONTreeView(std::shared_ptr<core::JSONTree> tree, RevealAction on_reveal, QWidget* parent)
    : QWidget(parent), tree_(std::move(tree)), on_reveal_(std::move(on_reveal)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setFixedHeight(kTreeBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(tw::to_px(td::metrics::gap));
  auto* glass = new SymbolLabel("magnifyingglass", td::ColorToken::textTertiary, kTreeSymbolSize, bar);
  // The glass is decoration; the search field carries the name.
  glass->setAccessibleName(QString());
  row->addWidget(glass);
  search_ = new QLineEdit(bar);
  search_->setObjectName(QStringLiteral("json-search"));
  search_->setPlaceholderText(tr("Search keys and values"));
  search_->setAccessibleName(tr("Search keys and values"));
  search_->setFrame(false);
  search_->setClearButtonEnabled(true);
  row->addWidget(search_, 1);
  counter_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textSecondary, bar);
  row->addWidget(counter_);
  previous_ = chevron_button("chevron.up", tr("Previous match"), bar);
  next_ = chevron_button("chevron.down", tr("Next match"), bar);
  row->addWidget(previous_);
  row->addWidget(next_);
  auto* divider = new Hairline(bar);
  divider->setFixedSize(1, kTreeDividerHeight);
  row->addWidget(divider);
  collapse_ = new QPushButton(tr("Collapse All"), bar);
  collapse_->setFlat(true);
  collapse_->setFont(tw::to_qfont(td::fonts::caption));
  row->addWidget(collapse_);
  count_ = new TokenLabel(QString(), td::fonts::value, td::ColorToken::textTertiary, bar);
  row->addWidget(count_);
  column->addWidget(bar);
  column->addWidget(new Hairline(this));

  rows_ = new JSONRowModel(this);
  list_ = new JSONListView(this);
  list_->setObjectName(QStringLiteral("json-tree"));
  list_->setAccessibleName(tr("JSON tree"));
  list_->setModel(rows_);
  list_->setFrameShape(QFrame::NoFrame);
  // Every row has the same height (kHeight from the delegate's sizeHint), which lets the list skip
  // measuring each row.
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Without its own fill, the viewport shows the parent's background behind the rows.
  list_->viewport()->setAutoFillBackground(false);
  list_->setMouseTracking(true);
  // Both predicates are read at each paint. A step to another match therefore changes the
  // highlight without a model reset. A span is looked up only for container rows.
  auto* delegate = new JSONRowDelegate(
      [this](const core::JSONRow& r) { return current_match() == r.id; },
      [this](const core::JSONRow& r) { return r.is_container() && tree_->span_at(r.id).has_value(); }, list_);
  list_->setItemDelegate(delegate);
  column->addWidget(list_, 1);

  connect(search_, &QLineEdit::textChanged, this, &JSONTreeView::query_edited);
  // Return in the search field moves forward, as the next button does.
  connect(search_, &QLineEdit::returnPressed, this, [this] { step(+1); });
  connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { step(+1); });
  // Collapsing everything refills first, so the list is current by the time listeners hear
  // expansionChanged.
  connect(collapse_, &QPushButton::clicked, this, [this] {
    tree_->collapse_all();
    refill();
    emit expansionChanged();
  });
  connect(delegate, &JSONRowDelegate::toggleRequested, this, [this](const QString& id) { toggle(id.toStdString()); });
  connect(delegate, &JSONRowDelegate::revealRequested, this, [this](const QString& id) { reveal(id.toStdString()); });
  // The selection is kept as a row id, not an index, because each refill resets the model and
  // indexes move.
  on_row_chosen(*list_, [this](const QModelIndex& row) { selection_ = rows_->row(row.row()).id; });
  // Only a collapsed container expands. Right on a leaf or on an open container does nothing.
  connect(list_, &JSONListView::expandRequested, this, [this] {
    const int i = selection_ ? rows_->index_of(*selection_) : -1;
    if (i < 0) return;
    const core::JSONRow& r = rows_->row(i);
    if (r.is_container() && !r.is_expanded) toggle(r.id);
  });
  // Any expanded row collapses. Left on a collapsed row or a leaf does nothing.
  connect(list_, &JSONListView::collapseRequested, this, [this] {
    const int i = selection_ ? rows_->index_of(*selection_) : -1;
    if (i < 0) return;
    const core::JSONRow& r = rows_->row(i);
    if (r.is_expanded) toggle(r.id);
  });
  connect(list_, &JSONListView::revealRequested, this, [this] {
    if (selection_) reveal(*selection_);
  });

  refill();
  update_search_bar();
}

// The selection is restored by id against the new tree's rows and cleared in the list if that id
// is absent.
void JSONTreeView::set_tree(std::shared_ptr<core::JSONTree> tree) {
  tree_ = std::move(tree);
  refill();
}

// Shows at most kViewRowLimit rows. The count label reports the rows shown and the tree's size in
// bytes.
void JSONTreeView::refill() {
  rows_->set_rows(tree_->rows(core::JSONTree::kViewRowLimit));
  select_silently(selection_);
  count_->set_full_text(QString::number(rows_->rowCount()) + tr(" rows shown · ") +
                        qt_text(td::format::bytes(tree_->byte_count())));
}

// A new query restarts at the first match. The tree is expanded to it before the refill so its row
// is among those shown. When the field is cleared, update_search_bar() empties the matches
// whatever the search returned.
void JSONTreeView::query_edited(const QString& text) {
  matches_ = tree_->search(text.toStdString(), core::JSONTree::kViewSearchLimit);
  match_index_ = 0;
  if (!matches_.empty()) {
    tree_->expand_to(matches_.front());
    emit expansionChanged();
  }
  refill();
  update_search_bar();
  follow_match();
}

// Wraps both ways with signed arithmetic; in size_t, 0 - 1 would overflow. With 5 matches, index 0
// stepping -1 gives ((-1) % 5 + 5) % 5 = 4, the last match. Index 4 stepping +1 gives 5 % 5 = 0.
void JSONTreeView::step(int by) {
  if (matches_.empty()) return;
  const auto n = static_cast<std::int64_t>(matches_.size());
  match_index_ = static_cast<std::size_t>(((static_cast<std::int64_t>(match_index_) + by) % n + n) % n);
  tree_->expand_to(matches_[match_index_]);
  emit expansionChanged();
  refill();
  update_search_bar();
  follow_match();
}

std::optional<std::string> JSONTreeView::current_match() const {
  if (matches_.empty()) return std::nullopt;
  // The clamp keeps an index past the end from reading out of range.
  return matches_[std::min(match_index_, matches_.size() - 1)];
}

// Makes the current match the selection and scrolls to it. When the match is past the row limit,
// index_of gives -1 and nothing scrolls.
void JSONTreeView::follow_match() {
  const auto match = current_match();
  if (!match) return;
  selection_ = match;
  select_silently(selection_);
  // The list takes in the rows the expansion made visible first.
  QTimer::singleShot(0, list_, [list = list_, rows = rows_, id = *match] {
    const int i = rows->index_of(id);
    if (i >= 0) list->scrollTo(rows->index(i), QAbstractItemView::PositionAtCenter);
  });
  // Repaints so the moved highlight shows even when the selected row is unchanged.
  list_->viewport()->update();
}

// Counter text is 1-based: index 2 of 12 matches reads "3 / 12". Reaching kViewSearchLimit adds
// "+", since more matches may exist. An empty field hides the counter and arrows and then clears
// the matches, which also removes the highlight.
void JSONTreeView::update_search_bar() {
  const bool searching = !search_->text().isEmpty();
  counter_->setVisible(searching);
  previous_->setVisible(searching);
  next_->setVisible(searching);
  previous_->setEnabled(!matches_.empty());
  next_->setEnabled(!matches_.empty());
  if (matches_.empty()) {
    counter_->set_full_text(tr("no match"));
  } else {
    QString text = QString::number(match_index_ + 1) + QStringLiteral(" / ") + QString::number(matches_.size());
    if (matches_.size() >= core::JSONTree::kViewSearchLimit) text += QLatin1Char('+');
    counter_->set_full_text(text);
  }
  if (!searching) matches_.clear();
}

void JSONTreeView::toggle(const std::string& id) {
  tree_->toggle(id);
  emit expansionChanged();
  refill();
}

// Does nothing for rows without a source span or when no reveal action was given.
void JSONTreeView::reveal(const std::string& id) {
  if (auto span = tree_->span_at(id); span && on_reveal_) on_reveal_(*span);
}

// Listeners of the selection model hear nothing while this runs. An id not among the rows clears
// the list's selection but not selection_. A selected row hidden by a collapse is therefore
// selected again once it is shown.
void JSONTreeView::select_silently(const std::optional<std::string>& id) {
  QItemSelectionModel* model = list_->selectionModel();
  const QSignalBlocker block(model);
  const int i = id ? rows_->index_of(*id) : -1;
  if (i < 0) {
    model->clear();
  } else {
    model->setCurrentIndex(rows_->index(i), QItemSelectionModel::ClearAndSelect);
  }
  list_->viewport()->update();
}

}  // namespace tonvel_ui::views

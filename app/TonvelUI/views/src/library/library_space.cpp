/*
 * Builds the library workspace: a search bar above a splitter whose left side lists the model's
 * sections and items, and whose right side shows either an empty state or a page for the shown
 * item. Data flows one way. Typing sets the model's query and choosing a row sets its selection.
 * The model's signals then drive refill_list, sync_selection and sync_page, which rebuild the
 * list, mark the chosen row and swap the page. The syncing_ flag and a signal blocker keep these
 * changes made from code from going back to the model as new choices.
 */
#include "tonvel_ui/views/library/library_space.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/library/library_page.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/row_choice.hpp"

namespace tonvel_ui::views {

namespace {

using td::ColorToken;

constexpr int kSearchBarHeight = 34;
constexpr int kListMinWidth = 260;
// Starting width of the list pane. The list then stays between kListMinWidth and kListMaxWidth.
constexpr int kLibraryListWidth = 320;
constexpr int kListMaxWidth = 460;
constexpr int kDetailMinWidth = 420;
constexpr int kLibraryRowHeight = 36;
constexpr int kLibrarySectionHeight = 26;

// What a line of the list is.
enum class LibraryLine { section, item, noMatch };

// Data roles on column 0 of each list item. kLineRole holds a LibraryLine cast to int; the others
// hold the item's id, subtitle and symbol name.
constexpr int kLibraryIdRole = Qt::UserRole;
constexpr int kLibrarySubtitleRole = Qt::UserRole + 1;
constexpr int kSymbolRole = Qt::UserRole + 2;
constexpr int kLineRole = Qt::UserRole + 3;

QString space_tr(const char* text) { return QCoreApplication::translate("LibrarySpace", text); }

// Draws the list's three kinds of line with the design's fonts and colours:
// a section header, an item (symbol, title, subtitle) and the no-match line.
class LibraryRowDelegate final : public QStyledItemDelegate {
 public:
  explicit LibraryRowDelegate(QWidget* list) : QStyledItemDelegate(list), list_(list) {}

  // Only items get kLibraryRowHeight. A row without kLineRole reads 0, which is
  // LibraryLine::section, so it gets the shorter height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto line = static_cast<LibraryLine>(index.data(kLineRole).toInt());
    return QSize(option.rect.width(), line == LibraryLine::item ? kLibraryRowHeight : kLibrarySectionHeight);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto line = static_cast<LibraryLine>(index.data(kLineRole).toInt());
    const QRect r = option.rect;
    // The painter is saved and restored around all drawing, so this row's font, pen, brush and
    // antialiasing don't carry into the next row.
    p->save();
    if (line == LibraryLine::section) {
      p->setFont(tw::to_qfont(td::fonts::label));
      p->setPen(tw::token_color(ColorToken::textSecondary, *list_));
      p->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
    } else if (line == LibraryLine::noMatch) {
      p->setFont(tw::to_qfont(td::fonts::body));
      p->setPen(tw::token_color(ColorToken::textTertiary, *list_));
      p->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    } else {
      // Only item rows can show selection, because headers and the no-match line get only
      // Qt::ItemIsEnabled. The selection is a translucent accent fill inset 4 px at the sides and
      // 1 px at top and bottom.
      if (option.state & QStyle::State_Selected) {
        QColor fill = tw::token_color(ColorToken::accent, *list_);
        fill.setAlphaF(0.18f);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(r.adjusted(4, 1, -4, -1)), td::metrics::cornerSmall, td::metrics::cornerSmall);
      }
      // For a 36 px row at top 0, center().y() is 17, so the 18×14 symbol box spans y 10 to 24.
      const QRectF symbol(r.left() + 10, r.center().y() - 7, 18, 14);
      tw::paint_symbol(*p, symbol, index.data(kSymbolRole).toString().toStdString(),
                       tw::token_color(ColorToken::accent, *list_));
      // Text starts after the 10 px margin, the 18 px symbol and an 8 px gap, at r.left() + 36.
      // The title band covers y 3 to 20 and the subtitle band 20 to 34; both end 6 px before the
      // right edge, and each is elided to its band's width.
      const int text_left = r.left() + 10 + 18 + 8;
      const QRect title(text_left, r.top() + 3, r.right() - text_left - 6, 17);
      const QRect subtitle(text_left, r.top() + 20, title.width(), 14);
      QFont title_font = tw::to_qfont(td::fonts::weighted(td::fonts::body, td::FontWeight::medium));
      p->setFont(title_font);
      p->setPen(tw::token_color(ColorToken::text, *list_));
      p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(title_font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                      title.width()));
      QFont caption = tw::to_qfont(td::fonts::caption);
      p->setFont(caption);
      p->setPen(tw::token_color(ColorToken::textSecondary, *list_));
      p->drawText(subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(caption).elidedText(index.data(kLibrarySubtitleRole).toString(), Qt::ElideRight,
                                                   subtitle.width()));
    }
    p->restore();
  }

 private:
  QWidget* list_;
};

}  // namespace

// The model is made a child of this widget, so it is deleted with it. The constructor ends by
// filling the list and the page once, so the first view doesn't wait for a model signal.
LibrarySpace::LibrarySpace(models::LibraryModel* model, QWidget* parent) : QWidget(parent), model_(model) {
  model_->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(search_bar());
  layout->addWidget(new Hairline);

  auto* split = new QSplitter(Qt::Horizontal);
  split->setChildrenCollapsible(false);
  auto* left = new QWidget;
  left->setMinimumWidth(kListMinWidth);
  left->setMaximumWidth(kListMaxWidth);
  auto* left_layout = new QVBoxLayout(left);
  left_layout->setContentsMargins(0, 0, 0, 0);
  left_layout->setSpacing(0);
  // The catalogue's instruments note, when there is one, sits above the list. refill_list hides it
  // while a query is set.
  if (const auto& note = model_->catalogue().instruments_note) {
    note_ = new TokenLabel(qt_text(*note), td::fonts::caption, ColorToken::textSecondary);
    note_->setWordWrap(true);
    note_->setContentsMargins(tw::to_margins(td::metrics::inset, td::metrics::gap));
    left_layout->addWidget(note_);
  }
  list_ = new QTreeWidget;
  list_->setObjectName(QStringLiteral("library-list"));
  // Not "Library": that is the workspace picker's tab.
  list_->setAccessibleName(space_tr("Library items"));
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setIndentation(0);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformRowHeights(false);
  list_->setItemDelegate(new LibraryRowDelegate(list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  left_layout->addWidget(list_, 1);
  split->addWidget(left);

  // Index 0 of the stack is the empty state and index 1 is the scroll area. sync_page switches
  // between them by these indices, so the order of these two addWidget calls matters.
  detail_ = new QStackedWidget;
  detail_->setMinimumWidth(kDetailMinWidth);
  detail_->addWidget(new tw::EmptyState(space_tr("Nothing selected"), space_tr("Choose an item on the left."),
                                        QStringLiteral("square.grid.2x2")));
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The page scrolls from the keyboard, so it takes the focus: it is named
  // for the listener who lands on it, by the item it shows (sync_page).
  detail_->addWidget(scroll_);
  split->addWidget(detail_);
  split->setStretchFactor(1, 1);
  split->setSizes({kLibraryListWidth, 1000});
  layout->addWidget(split, 1);

  // Row choices go to the model. While syncing_ is set they are dropped, so the list's own refills
  // and selection syncs are not reported as the user's choice.
  on_row_chosen(*list_, [this](const QModelIndex& row) {
    if (syncing_) return;
    model_->set_selection(row.data(kLibraryIdRole).toString().toStdString());
  });
  // A new section list changes which rows exist, so the list is rebuilt before the page is brought
  // into line.
  connect(model_, &models::LibraryModel::sectionsChanged, this, [this] {
    refill_list();
    sync_page();
  });
  connect(model_, &models::LibraryModel::selectionChanged, this, [this] {
    sync_selection();
    sync_page();
  });
  // A message or busy change only affects what the current page shows, so the page re-syncs in
  // place rather than being rebuilt.
  connect(model_, &models::LibraryModel::messageChanged, this, [this] {
    if (page_) page_->sync();
  });
  connect(model_, &models::LibraryModel::busyChanged, this, [this] {
    if (page_) page_->sync();
  });
  // Return presses the page's first button anywhere in the workspace.
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
  // WidgetWithChildrenShortcut fires only while focus is inside this workspace. Keypad Enter is a
  // separate key, so it needs its own shortcut.
  enter->setContext(Qt::WidgetWithChildrenShortcut);
  connect(enter, &QShortcut::activated, this, &LibrarySpace::press_first_button);
  auto* keypad_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
  keypad_enter->setContext(Qt::WidgetWithChildrenShortcut);
  connect(keypad_enter, &QShortcut::activated, this, &LibrarySpace::press_first_button);

  refill_list();
  sync_page();
}

// Builds the band above the list and creates search_. The counts text is read once here; no signal
// in this workspace updates it.
QWidget* LibrarySpace::search_bar() {
  auto* bar = new TokenBand(ColorToken::well);
  bar->setFixedHeight(kSearchBarHeight);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  layout->setSpacing(10);
  auto* glass = new QLabel;
  glass->setPixmap(QPixmap::fromImage(
      tw::symbol_image("magnifyingglass", QSize(14, 14), tw::token_color(ColorToken::textTertiary, *this))));
  glass->setAccessibleName(QString());
  layout->addWidget(glass);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("library-search"));
  search_->setAccessibleName(space_tr("Search"));
  search_->setPlaceholderText(space_tr("Search instruments, effects, parameters, examples"));
  search_->setFrame(false);
  search_->setClearButtonEnabled(true);
  layout->addWidget(search_, 1);
  // textEdited fires only for user edits, not for setText, so text set from code never reaches the
  // model's query.
  connect(search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_->set_query(text.toStdString()); });
  auto* counts = new TokenLabel(qt_text(model_->counts()), td::fonts::value, ColorToken::textSecondary);
  counts->setObjectName(QStringLiteral("library-counts"));
  layout->addWidget(counts);
  return bar;
}

// Rebuilds the list from the model's sections. Each section gets a header showing its item count
// (a section "Effects" with 3 items reads "Effects (3)"), followed by one row per item. Updates
// stay paused and syncing_ stays set throughout, so the clear() and the refill neither repaint
// line by line nor report a selection to the model. sync_selection runs at the end because
// clearing dropped the current row.
void LibrarySpace::refill_list() {
  syncing_ = true;
  list_->setUpdatesEnabled(false);
  list_->clear();
  if (note_) note_->setVisible(model_->query().empty());
  QList<QTreeWidgetItem*> lines;
  for (const core::LibrarySection& section : model_->sections()) {
    auto* header = new QTreeWidgetItem(
        QStringList(QStringLiteral("%1 (%2)").arg(qt_text(section.title)).arg(section.items.size())));
    header->setData(0, kLineRole, static_cast<int>(LibraryLine::section));
    header->setFlags(Qt::ItemIsEnabled);
    lines.append(header);
    for (const core::LibraryItem& item : section.items) {
      auto* row = new QTreeWidgetItem(QStringList(qt_text(item.title())));
      row->setData(0, kLibraryIdRole, qt_text(item.id()));
      row->setData(0, kLibrarySubtitleRole, qt_text(item.subtitle()));
      row->setData(0, kSymbolRole, qt_text(item.system_image()));
      row->setData(0, kLineRole, static_cast<int>(LibraryLine::item));
      row->setData(0, Qt::AccessibleTextRole, qt_text(item.title() + ", " + item.subtitle()));
      lines.append(row);
    }
  }
  // With no sections at all, one unselectable line quotes the query, so the list is never blank.
  if (lines.isEmpty()) {
    auto* none = new QTreeWidgetItem(
        QStringList(space_tr("Nothing matches “%1”.").arg(QString::fromStdString(model_->query()))));
    none->setData(0, kLineRole, static_cast<int>(LibraryLine::noMatch));
    none->setFlags(Qt::ItemIsEnabled);
    lines.append(none);
  }
  list_->addTopLevelItems(lines);
  list_->setUpdatesEnabled(true);
  syncing_ = false;
  sync_selection();
}

// Marks the model's selection in the list by searching the top-level rows for its id in
// kLibraryIdRole. It clears the selection when selection_listed() is false or no row carries that
// id.
void LibrarySpace::sync_selection() {
  syncing_ = true;
  // The model's choice, shown: nothing to choose again.
  const QSignalBlocker quiet(list_);
  QTreeWidgetItem* chosen = nullptr;
  if (model_->selection_listed()) {
    const QString id = qt_text(*model_->selection());
    for (int i = 0; i < list_->topLevelItemCount() && !chosen; ++i) {
      if (list_->topLevelItem(i)->data(0, kLibraryIdRole).toString() == id) chosen = list_->topLevelItem(i);
    }
  }
  if (chosen) {
    list_->setCurrentItem(chosen);
    list_->scrollToItem(chosen);
  } else {
    list_->clearSelection();
  }
  syncing_ = false;
}

// Shows the page for the model's shown item. With no shown item, it drops any page and returns to
// the empty state. When the id matches the page already shown, it returns early, so signals that
// don't change the item keep the page and its scroll position.
void LibrarySpace::sync_page() {
  const core::LibraryItem* shown = model_->shown_item();
  if (!shown) {
    page_id_.clear();
    page_ = nullptr;
    drop_page();
    detail_->setCurrentIndex(0);
    return;
  }
  std::string id = shown->id();
  if (page_ && id == page_id_) return;
  page_id_ = std::move(id);
  // A new page for each item, so that it starts at the top.
  drop_page();
  page_ = new LibraryPage(*shown, *model_);
  // The page's own title names the item; the page is its details.
  scroll_->setAccessibleName(qt_text(shown->title()) + space_tr(", details"));
  // setWidget hands the page to the scroll area. drop_page later takes it back out with
  // takeWidget.
  scroll_->setWidget(page_);
  detail_->setCurrentIndex(1);
}

// Takes the current page out of the scroll area, hides it at once and deletes it on a later
// event-loop turn. It does nothing when no page is set.
void LibrarySpace::drop_page() {
  // Later: the page's own button may be what asked for another item.
  if (QWidget* old = scroll_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
}

// Return has an effect only when a page exists, it has a first button and that button is enabled.
void LibrarySpace::press_first_button() {
  if (page_ && page_->first_button() && page_->first_button()->isEnabled()) page_->first_button()->click();
}

void LibrarySpace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), tw::token_color(ColorToken::panel, *this));
}

}  // namespace tonvel_ui::views

/*
 * Shows a window-modal palette: a text field above a list that holds at most
 * core::kPaletteRowsShown rows. On each rebuild, entries_ is called with the current query and
 * core::filter_palette filters the result. Typing resets the selection to the top row and rebuilds
 * the list. Up and Down reach the event filter and move the selection. Return or a click accepts
 * the dialog and then runs the selected item's action. PaletteHost keeps one current palette per
 * window and replaces it when a different mode is requested. PaletteRowDelegate paints every row
 * from the display role and kDetailRole.
 */
#include "tonvel_ui/views/palette_view.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {
namespace {

// The dialog's fixed width. The message label is given the same width, so it spans the whole list.
constexpr int kWidth = 560;
// The list's fixed height, which the message label shares so the empty-state text is centred over
// the whole list area.
constexpr int kListHeight = 320;
// Every row reports this height. This matches setUniformItemSizes on the list.
constexpr int kPaletteRowHeight = 28;
// The item role that carries an entry's detail text. rebuild writes it and the delegate reads it.
constexpr int kDetailRole = Qt::UserRole + 1;

// A row: the title at the left, the detail pushed to the right edge, the
// selected row on the accent at 22 %. Texts are drawn as plain text.
class PaletteRowDelegate final : public QStyledItemDelegate {
 public:
  // owner_ is the widget whose appearance decides the token colours. mono_ picks the code font for
  // titles, and the constructor sets it in search mode.
  PaletteRowDelegate(QWidget* owner, bool monospaced) : QStyledItemDelegate(owner), owner_(owner), mono_(monospaced) {}

  // The width is 0 because the list stretches rows to its own width, so only the height counts.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kPaletteRowHeight}; }

  // Paints in layers: the panel fill, then the 22 % accent when selected, then the detail, then
  // the title in the space left over, then the mark. save and restore keep the pen and font from
  // leaking into the next row.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    const QRect r = option.rect;
    p->fillRect(r, tw::token_color(td::ColorToken::panel, *owner_));
    if (option.state & QStyle::State_Selected) {
      QColor accent = tw::token_color(td::ColorToken::accent, *owner_);
      accent.setAlphaF(0.22f);
      p->fillRect(r, accent);
    }
    // Leaves 12 px margin, 18 px for the mark column and a 6 px gap on the left (36 px in all),
    // plus 12 px on the right. For example, a 560 px row gives a 512 px inner rect.
    const QRect inner = r.adjusted(12 + 18 + 6, 0, -12, 0);
    const QString detail = index.data(kDetailRole).toString();
    p->setFont(tw::to_qfont(td::fonts::value));
    // Measured in the value font just set, before the title font replaces it. The 12 px keeps a
    // gap before the title, and an empty detail reserves nothing. For example, a 60 px detail
    // takes 72 px from the title.
    const int detail_width = detail.isEmpty() ? 0 : p->fontMetrics().horizontalAdvance(detail) + 12;
    p->setPen(tw::token_color(td::ColorToken::textTertiary, *owner_));
    p->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, detail);
    p->setFont(tw::to_qfont(mono_ ? td::fonts::code(13) : td::fonts::weighted(td::fonts::title, td::FontWeight::regular)));
    p->setPen(tw::token_color(td::ColorToken::text, *owner_));
    const QRect title = inner.adjusted(0, 0, -detail_width, 0);
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, title.width()));
    // The symbol's place: a small mark in the secondary colour.
    p->setPen(tw::token_color(td::ColorToken::textSecondary, *owner_));
    // Draws in the 18 px column at x 12 to 30, the column the inner rect skips.
    p->drawText(QRect(r.left() + 12, r.top(), 18, r.height()), Qt::AlignCenter, QStringLiteral("›"));
    p->restore();
  }

 private:
  // Not owned; the delegate only reads colours through it.
  QWidget* owner_;
  bool mono_;
};

}  // namespace

// The list never takes focus, so keys stay in the field while the filter still moves the
// highlight. The message label overlays the list rather than taking its own row in the layout.
PaletteView::PaletteView(core::PaletteMode mode, Entries entries, QWidget* parent)
    : QDialog(parent), mode_(mode), entries_(std::move(entries)) {
  setObjectName(QStringLiteral("palette"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(tr("Command Palette"));
  setFixedWidth(kWidth);
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(tw::to_margins(td::metrics::pad, td::metrics::inset));
  // The commands' mark is no key of this platform's keyboard: a plain
  // chevron, as the rows have.
  symbol_ = new QLabel(QString::fromUtf8(mode == core::PaletteMode::commands ? "›" : "⌕"));
  symbol_->setTextFormat(Qt::PlainText);
  row->addWidget(symbol_);
  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("palette-field"));
  field_->setAccessibleName(qt_text(core::palette_placeholder(mode)));
  field_->setPlaceholderText(field_->accessibleName());
  field_->setFrame(false);
  field_->setFont(tw::to_qfont(td::fonts::weighted(td::fonts::heading, td::FontWeight::regular)));
  // Sends the field's key presses through eventFilter before QLineEdit sees them.
  field_->installEventFilter(this);
  row->addWidget(field_, 1);
  column->addWidget(header);

  divider_ = new QFrame;
  divider_->setFixedHeight(1);
  divider_->setAutoFillBackground(true);
  column->addWidget(divider_);

  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("palette-list"));
  list_->setAccessibleName(tr("Entries"));
  list_->setFixedHeight(kListHeight);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setUniformItemSizes(true);
  // The delegate is parented to the dialog, which is also the owner it reads colours from.
  list_->setItemDelegate(new PaletteRowDelegate(this, mode == core::PaletteMode::search));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(list_);

  // As a child of the list, the label is drawn over the rows' area. The geometry set below covers
  // all of it.
  message_ = new QLabel(list_);
  message_->setObjectName(QStringLiteral("palette-message"));
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  message_->setFont(tw::to_qfont(td::fonts::body));
  message_->setGeometry(0, 0, kWidth, kListHeight);

  // The selection is reset before rebuilding, so show_selection highlights the first match of the
  // new query.
  connect(field_, &QLineEdit::textChanged, this, [this] {
    selection_ = 0;
    rebuild();
  });
  connect(field_, &QLineEdit::returnPressed, this, &PaletteView::run);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    selection_ = list_->row(item);
    show_selection();
    run();
  });
  // Must come after symbol_, divider_, list_ and message_ exist, because apply_colours sets each
  // one's palette.
  apply_colours();
  rebuild();
  field_->setFocus();
}

// The tokens of the appearance the palette is shown in; again whenever it
// changes.
void PaletteView::apply_colours() {
  // Copies a widget's palette and sets one role to a token resolved against the dialog's
  // appearance, not the widget's.
  auto paint = [this](QWidget* w, QPalette::ColorRole role, td::ColorToken t) {
    QPalette pal = w->palette();
    pal.setColor(role, tw::token_color(t, *this));
    w->setPalette(pal);
  };
  QPalette own = palette();
  own.setColor(QPalette::Window, tw::token_color(td::ColorToken::panel, *this));
  own.setColor(QPalette::Base, tw::token_color(td::ColorToken::panel, *this));
  own.setColor(QPalette::Text, tw::token_color(td::ColorToken::text, *this));
  setPalette(own);
  paint(symbol_, QPalette::WindowText, td::ColorToken::textSecondary);
  paint(divider_, QPalette::Window, td::ColorToken::hairline);
  paint(list_, QPalette::Base, td::ColorToken::panel);
  paint(message_, QPalette::WindowText, td::ColorToken::textTertiary);
}

// Re-resolves every token when the palette changes, so the colours follow an appearance switch.
void PaletteView::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // apply_colours calls setPalette itself, which can raise PaletteChange again. The applying_ flag
  // stops that from recursing.
  if (event->type() == QEvent::PaletteChange && !applying_) {
    applying_ = true;
    apply_colours();
    applying_ = false;
  }
}

// Re-filters with the same query and keeps the current selection.
void PaletteView::refresh() { rebuild(); }

// filtered_ keeps every match, but the list only gets the first kPaletteRowsShown. run and
// selection_down bound the selection by filtered_, while show_selection bounds it by the list.
void PaletteView::rebuild() {
  const std::string query = field_->text().toStdString();
  filtered_ = core::filter_palette(mode_, query, entries_(query));
  list_->clear();
  const std::size_t shown = std::min(filtered_.size(), core::kPaletteRowsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const core::PaletteItem& entry = filtered_[i];
    auto* item = new QListWidgetItem(QString::fromStdString(entry.title));
    item->setData(kDetailRole, QString::fromStdString(entry.detail));
    // Assistive technologies read only the title; the detail is drawn but not announced.
    item->setData(Qt::AccessibleTextRole, QString::fromStdString(entry.title));
    list_->addItem(item);
  }
  const std::string_view message = core::palette_empty_message(mode_, query);
  message_->setText(qt_text(message));
  message_->setVisible(filtered_.empty());
  show_selection();
}

void PaletteView::show_selection() {
  // A selection at or past the list's row count leaves the highlight where it was.
  if (selection_ < list_->count()) {
    list_->setCurrentRow(selection_);
    list_->scrollToItem(list_->item(selection_));
  }
}

void PaletteView::run() {
  // With no match, or a selection outside filtered_, nothing runs and the dialog stays open.
  if (selection_ < 0 || static_cast<std::size_t>(selection_) >= filtered_.size()) return;
  // The action outlives the dialog, which closes first.
  std::function<void()> action = filtered_[static_cast<std::size_t>(selection_)].action;
  accept();
  // An empty action is skipped, but the dialog has already closed.
  if (action) action();
}

// Up and Down are consumed (true), so the field's cursor does not move. Every other event goes on
// to QDialog.
bool PaletteView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down) {
      selection_ = core::selection_down(selection_, filtered_.size());
      show_selection();
      return true;
    }
    if (key->key() == Qt::Key_Up) {
      selection_ = core::selection_up(selection_);
      show_selection();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void PaletteView::keyPressEvent(QKeyEvent* event) {
  // Return belongs to the field; the dialog's default button never runs.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

// Parented to the window, so the host is destroyed with it.
PaletteHost::PaletteHost(QWidget* window, Factory factory)
    : QObject(window), window_(window), factory_(std::move(factory)) {}

void PaletteHost::request(core::PaletteMode mode) {
  // A visible palette of the same mode is kept. Any other palette is replaced.
  if (current_ && current_->isVisible() && current_->mode() == mode) return;
  if (current_) current_->reject();  // closed, then deleted
  current_ = factory_(mode, window_);
  current_->setAttribute(Qt::WA_DeleteOnClose);
  // The lambda captures this particular view. When a replaced palette is destroyed later, current_
  // already points to the new one and is left alone.
  connect(current_, &QObject::destroyed, this, [this, view = current_] {
    if (current_ == view) current_ = nullptr;
  });
  // open() shows the dialog window-modally and returns at once; focus then goes to the field.
  current_->open();
  current_->field()->setFocus();
}

}  // namespace tonvel_ui::views

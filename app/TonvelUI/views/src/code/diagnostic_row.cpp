/*
 * Models and draws the console's rows. DiagnosticListModel puts the override conflicts first and
 * the diagnostics after them, in one flat list. DiagnosticRow paints each row: a severity symbol
 * and the message on the left; the location, the code and an optional fix button laid out from the
 * right edge; and a suggestion line under the message. fix_button_rect repeats paint's
 * right-to-left arithmetic, so the painted button, the overlay button in the list and the click
 * filter all share one rectangle. apply_fix applies a fix through SourceEdits and moves the caret
 * to the end of the replacement.
 */
#include "tonvel_ui/views/code/diagnostic_row.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/core/code/console_texts.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// The row's measures, points; its content keeps the inset from the list's
// edges and the gap between its items.
constexpr int kRowPadding = 2;
constexpr int kLineSpacing = 2;
constexpr int kRowSymbol = 13;
constexpr int kButtonPadding = 8;
constexpr int kButtonHeight = 20;

constexpr td::FontSpec kDiagnosticMessageFont = td::fonts::body;
constexpr td::FontSpec kSuggestionFont = td::fonts::detail;
constexpr td::FontSpec kButtonFont = td::fonts::detail;

// The fonts, made once per thread of painting (the main thread).
const QFont& row_font(const td::FontSpec& spec) {
  static const QFont message = tw::to_qfont(kDiagnosticMessageFont);
  static const QFont suggestion = tw::to_qfont(kSuggestionFont);
  static const QFont value = tw::to_qfont(td::fonts::value);
  static const QFont button = tw::to_qfont(kButtonFont);
  if (spec == kDiagnosticMessageFont) return message;
  if (spec == kSuggestionFont) return suggestion;
  if (spec == kButtonFont) return button;
  return value;
}

int text_width(const td::FontSpec& spec, const QString& text) {
  // Rounds up, so a fractional advance never clips the last glyph.
  return static_cast<int>(std::ceil(QFontMetricsF(row_font(spec)).horizontalAdvance(text)));
}

int line_height(const td::FontSpec& spec) {
  return static_cast<int>(std::ceil(QFontMetricsF(row_font(spec)).height()));
}

}  // namespace

// A model reset also clears the view's selection, which is why ConsoleView chooses the row again
// by id afterwards.
void DiagnosticListModel::refill(std::vector<tonvel_bridge::OverrideConflict> conflicts,
                                 std::vector<tonvel_bridge::TonvelDiagnostic> diagnostics, core::ShownSourceNames names) {
  beginResetModel();
  names_ = std::move(names);
  conflicts_ = std::move(conflicts);
  diagnostics_ = std::move(diagnostics);
  endResetModel();
}

int DiagnosticListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: no item has children.
  return parent.isValid() ? 0 : static_cast<int>(conflicts_.size() + diagnostics_.size());
}

// Diagnostic rows follow the conflicts. With 2 conflicts and 3 diagnostics, row 2 is
// diagnostics_[0], row 4 is diagnostics_[2], and rows 0, 1 and 5 give null. Indexes from any other
// model also give null.
const tonvel_bridge::TonvelDiagnostic* DiagnosticListModel::diagnostic(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  const auto row = static_cast<std::size_t>(index.row());
  return row >= conflicts_.size() && row < conflicts_.size() + diagnostics_.size()
             ? &diagnostics_[row - conflicts_.size()]
             : nullptr;
}

const tonvel_bridge::OverrideConflict* DiagnosticListModel::conflict(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  const auto row = static_cast<std::size_t>(index.row());
  return row < conflicts_.size() ? &conflicts_[row] : nullptr;
}

// Returns the row in the flat list, so with 2 conflicts, diagnostics_[1] is row 3. Returns -1 when
// the id is absent.
int DiagnosticListModel::row_of(const std::string& id) const {
  for (std::size_t i = 0; i < diagnostics_.size(); ++i) {
    if (diagnostics_[i].id() == id) return static_cast<int>(conflicts_.size() + i);
  }
  return -1;
}

QString DiagnosticListModel::location(const QModelIndex& index) const {
  const auto* d = diagnostic(index);
  return d ? qt_text(core::diagnostic_location(*d, names_)) : QString();
}

QVariant DiagnosticListModel::data(const QModelIndex& index, int role) const {
  if (const auto* c = conflict(index)) {
    // Conflicts answer only the display and accessible roles. Without an id role they can never
    // become the console's stored selection.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return qt_text(core::conflict_text(*c));
    return {};
  }
  const auto* d = diagnostic(index);
  if (!d) return {};
  switch (role) {
    case Qt::DisplayRole:
      return qt_text(d->message);
    case Qt::AccessibleTextRole:
      return qt_text(core::diagnostic_accessible_name(*d));
    case kIdRole:
      return qt_text(d->id());
    default:
      return {};
  }
}

// Conflicts can be enabled but not selected, so the arrow keys and clicks choose only diagnostics.
Qt::ItemFlags DiagnosticListModel::flags(const QModelIndex& index) const {
  if (conflict(index)) return Qt::ItemIsEnabled;
  if (diagnostic(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::NoItemFlags;
}

DiagnosticRow::DiagnosticRow(const models::DocumentProject& project, models::SourceEdits& sources, QObject* parent)
    : QStyledItemDelegate(parent), project_(project), sources_(sources) {}

// A fix is offered only for a file that is one of the bundle's sources.
bool DiagnosticRow::offers_fix(const tonvel_bridge::TonvelDiagnostic& diagnostic) const {
  return diagnostic.fix && project_.bundle().sources.contains(diagnostic.file);
}

// Follows paint's layout: starting from the row's right edge less the inset, it takes away the
// location and the code, each with a gap. For example, a right edge of 599 with an inset of 12
// gives 587; a location of 60 and a gap of 8 give 519; a code of 40 gives 471. A title 50 wide
// plus padding makes the button 66 wide, with its left edge at 406. The +1 is needed because
// QRect::right is inclusive.
QRect DiagnosticRow::fix_button_rect(const QRect& row, const QModelIndex& index) const {
  const auto* rows = qobject_cast<const DiagnosticListModel*>(index.model());
  const auto* d = rows ? rows->diagnostic(index) : nullptr;
  if (!d || !offers_fix(*d)) return {};
  const QRect r = row.adjusted(0, kRowPadding, 0, -kRowPadding);
  int right = r.right() - tw::to_px(td::metrics::inset);
  right -= text_width(td::fonts::value, rows->location(index)) + tw::to_px(td::metrics::gap);
  right -= text_width(td::fonts::value, qt_text(d->code)) + tw::to_px(td::metrics::gap);
  const int width = text_width(kButtonFont, qt_text(d->fix->title)) + 2 * kButtonPadding;
  // The height is at most kButtonHeight and centred in the padded row.
  const int height = std::min(kButtonHeight, r.height());
  return {right - width + 1, r.top() + (r.height() - height) / 2, width, height};
}

QSize DiagnosticRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* rows = qobject_cast<const DiagnosticListModel*>(index.model());
  const auto* d = rows ? rows->diagnostic(index) : nullptr;
  int height = line_height(kDiagnosticMessageFont);
  if (d && d->suggestion) height += kLineSpacing + line_height(kSuggestionFont);
  height = std::max(height, d && offers_fix(*d) ? kButtonHeight : kRowSymbol);
  return {option.rect.width(), height + 2 * kRowPadding};
}

void DiagnosticRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* rows = qobject_cast<const DiagnosticListModel*>(index.model());
  if (!rows) return;
  const QWidget* widget = option.widget;
  // A row painted for no widget (a drag image) takes the light appearance.
  const td::Appearance appearance = widget ? tw::appearance_of(*widget) : td::Appearance::light;
  const auto token_color = [appearance](td::ColorToken token) { return tw::to_qcolor(td::color(token, appearance)); };
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (option.state & QStyle::State_Selected) {
    QColor fill = token_color(td::ColorToken::accent);
    fill.setAlphaF(0.18f);
    painter->fillRect(option.rect, fill);
  }
  const int inset = tw::to_px(td::metrics::inset);
  const QRect r = option.rect.adjusted(inset, kRowPadding, -inset, -kRowPadding);
  const int message_height = line_height(kDiagnosticMessageFont);
  // The symbol is centred on the message line, not on the whole row.
  const QRectF symbol(r.left(), r.top() + (message_height - kRowSymbol) / 2.0, kRowSymbol, kRowSymbol);
  const int text_left = r.left() + kRowSymbol + tw::to_px(td::metrics::gap);

  if (const auto* c = rows->conflict(index)) {
    tw::paint_symbol(*painter, symbol, "arrow.triangle.branch", token_color(td::ColorToken::warning));
    painter->setFont(row_font(kDiagnosticMessageFont));
    painter->setPen(token_color(td::ColorToken::text));
    const QRect line(text_left, r.top(), r.right() - text_left, message_height);
    const QString text = qt_text(core::conflict_text(*c));
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, line.width()));
    painter->restore();
    return;
  }
  const auto* d = rows->diagnostic(index);
  if (!d) {
    painter->restore();
    return;
  }
  const core::SeverityLook& look = core::severity_look(d->severity);
  tw::paint_symbol(*painter, symbol, look.symbol, token_color(look.color));

  // The trailing items, from the right edge: location, code, fix button.
  int right = r.right();
  const QString location = rows->location(index);
  const QString code = qt_text(d->code);
  painter->setFont(row_font(td::fonts::value));
  const int location_width = text_width(td::fonts::value, location);
  const QRect first_line(r.left(), r.top(), r.width(), message_height);
  painter->setPen(token_color(td::ColorToken::textSecondary));
  painter->drawText(QRect(right - location_width + 1, first_line.top(), location_width, message_height),
                    Qt::AlignRight | Qt::AlignVCenter, location);
  // right moves left past each item drawn, leaving the space the message may use.
  right -= location_width + tw::to_px(td::metrics::gap);
  const int code_width = text_width(td::fonts::value, code);
  painter->setPen(token_color(td::ColorToken::textTertiary));
  painter->drawText(QRect(right - code_width + 1, first_line.top(), code_width, message_height),
                    Qt::AlignRight | Qt::AlignVCenter, code);
  right -= code_width + tw::to_px(td::metrics::gap);
  // The rectangle comes from the unpadded row, so it matches the overlay button and the click
  // filter exactly.
  if (const QRect button = fix_button_rect(option.rect, index); !button.isEmpty()) {
    QStyleOptionButton b;
    b.rect = button;
    b.text = qt_text(d->fix->title);
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    b.fontMetrics = QFontMetrics(row_font(kButtonFont));
    b.palette = option.palette;
    painter->setFont(row_font(kButtonFont));
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &b, painter, widget);
    right = button.left() - tw::to_px(td::metrics::gap);
  }

  // Never negative: when the trailing items fill the row, the message is elided to nothing.
  const int text_width_left = std::max(0, right - text_left);
  painter->setFont(row_font(kDiagnosticMessageFont));
  painter->setPen(token_color(td::ColorToken::text));
  painter->drawText(QRect(text_left, r.top(), text_width_left, message_height), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(painter->font()).elidedText(qt_text(d->message), Qt::ElideRight, text_width_left));
  if (d->suggestion) {
    const int top = r.top() + message_height + kLineSpacing;
    painter->setFont(row_font(kSuggestionFont));
    painter->setPen(token_color(td::ColorToken::textSecondary));
    painter->drawText(
        QRect(text_left, top, text_width_left, line_height(kSuggestionFont)), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter->font()).elidedText(qt_text(*d->suggestion), Qt::ElideRight, text_width_left));
  }
  painter->restore();
}

// Empty when the row offers no fix, which is what hides the overlay button.
QString DiagnosticRow::fix_title(const QModelIndex& index) const {
  const auto* rows = qobject_cast<const DiagnosticListModel*>(index.model());
  const auto* d = rows ? rows->diagnostic(index) : nullptr;
  return d && offers_fix(*d) ? qt_text(d->fix->title) : QString();
}

const QFont& DiagnosticRow::fix_font() { return row_font(kButtonFont); }

// Reveals the end of the replacement only for a pointer click that really changed the source. A
// key press leaves the caret alone, so the list keeps the keys, and so does a fix that left the
// file unchanged or removed it.
void DiagnosticRow::apply_fix(const QModelIndex& index, FixBy by) const {
  const auto* rows = qobject_cast<const DiagnosticListModel*>(index.model());
  const auto* d = rows ? rows->diagnostic(index) : nullptr;
  if (!d || !offers_fix(*d)) return;
  // Copies: applying the fix recompiles later, which refills the list.
  const tonvel_bridge::DiagnosticFix fix = *d->fix;
  const std::string file = d->file;
  const std::string* before = project_.bundle().source(file);
  const std::string old = before ? *before : std::string();
  sources_.apply(fix, file);
  const std::string* after = project_.bundle().source(file);
  if (by == FixBy::keys || !after || *after == old) return;
  // std::string::size counts bytes. A fix at 40 that inserts "let x" puts the caret at 45.
  const auto end = fix.start + static_cast<std::int64_t>(fix.replacement.size());
  sources_.reveal(file, end, end);
}

}  // namespace tonvel_ui::views

/*
 * Provides a checkable tab button for one source. It paints its own symbol, title and error-count
 * badge and sizes itself from the same measures. set_tab stores the tab and updates the text,
 * accessible name and checked state. It asks for a new geometry only when the title, the selection
 * or the error count changes, since the width depends on those. sizeHint and paintEvent lay out
 * the same left-to-right sequence: padding, symbol, spacing, title, spacing, badge, padding. A
 * change to one needs the same change in the other.
 */
#include "tonvel_ui/views/code/source_tab.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace {

// The tab's measures, points; its content keeps the inner padding from its
// ends.
constexpr double kTabHeight = 30;
constexpr double kTabSpacing = 5;
constexpr double kTabSymbol = 12;
constexpr double kBadgePadding = 4;
constexpr double kBadgeHeight = 14;
constexpr double kAccentBar = 2;

// Selected tabs use a semibold title, so selecting a tab can change its width.
QFont tab_font(bool selected) {
  return tw::to_qfont(selected ? td::fonts::weighted(td::fonts::body, td::FontWeight::semibold) : td::fonts::body);
}

// The badge is the count's advance plus padding on both sides. Example: an advance of 7 gives a
// width of 15.
double badge_width(const QString& count) {
  const QFont font = tw::to_qfont(td::fonts::weighted(td::fonts::micro, td::FontWeight::bold));
  return QFontMetricsF(font).horizontalAdvance(count) + 2 * kBadgePadding;
}

}  // namespace

SourceTabButton::SourceTabButton(core::SourceTab tab, QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("source-tab"));
  setCheckable(true);
  tw::present_as_tab(*this);
  setFocusPolicy(Qt::TabFocus);
  // Right clicks emit customContextMenuRequested for the owner to handle.
  setContextMenuPolicy(Qt::CustomContextMenu);
  set_tab(std::move(tab));
}

void SourceTabButton::set_tab(core::SourceTab tab) {
  // The empty-text test lets the constructor's first call through even when the tab equals the
  // default tab_.
  if (tab == tab_ && !text().isEmpty()) return;
  // Compared before tab_ is overwritten, since afterwards both sides would be equal.
  const bool resized = tab.title != tab_.title || tab.selected != tab_.selected || tab.errors != tab_.errors;
  tab_ = std::move(tab);
  setText(qt_text(tab_.title));
  setAccessibleName(text());
  setChecked(tab_.selected);
  if (resized) updateGeometry();
  update();
}

QSize SourceTabButton::sizeHint() const {
  double width = td::metrics::pad + kTabSymbol + kTabSpacing +
                 QFontMetricsF(tab_font(tab_.selected)).horizontalAdvance(text()) + td::metrics::pad;
  // The badge and its leading spacing count only when there are errors. Example: 3 errors adds 5
  // plus the badge width of "3".
  if (tab_.errors > 0) width += kTabSpacing + badge_width(QString::number(tab_.errors));
  // Rounded up so the measured title is never cut by truncation.
  return {static_cast<int>(std::ceil(width)), static_cast<int>(kTabHeight)};
}

void SourceTabButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const td::Appearance look = tw::appearance_of(*this);
  auto color = [look](td::ColorToken token) { return tw::to_qcolor(td::color(token, look)); };
  const QRectF box = rect();
  const bool selected = tab_.selected;
  if (selected) {
    p.fillRect(box, color(td::ColorToken::panel));
    // A bar along the bottom edge marks the selected tab.
    p.fillRect(QRectF(box.left(), box.bottom() + 1 - kAccentBar, box.width(), kAccentBar),
               color(td::ColorToken::accent));
  }
  if (hasFocus()) {
    QPen focus(color(td::ColorToken::accent));
    focus.setWidthF(1);
    p.setPen(focus);
    // The 1.5 inset keeps the one-wide pen wholly inside the button.
    p.drawRect(box.adjusted(1.5, 1.5, -1.5, -1.5));
  }
  double x = td::metrics::pad;
  const double mid = box.height() / 2;
  // Vertically centred: the symbol's top sits 6 above the middle.
  tw::paint_symbol(p, QRectF(x, mid - kTabSymbol / 2, kTabSymbol, kTabSymbol), tab_.symbol(),
                   color(selected ? td::ColorToken::accent : td::ColorToken::textTertiary));
  x += kTabSymbol + kTabSpacing;
  const QFont font = tab_font(selected);
  p.setFont(font);
  p.setPen(color(selected ? td::ColorToken::text : td::ColorToken::textSecondary));
  const double title_width = QFontMetricsF(font).horizontalAdvance(text());
  p.drawText(QRectF(x, 0, title_width + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  // Advances past the title exactly as sizeHint counts it, so the badge lands inside the hinted
  // width.
  x += title_width + kTabSpacing;
  if (tab_.errors > 0) {
    const QString count = QString::number(tab_.errors);
    const QRectF badge(x, mid - kBadgeHeight / 2, badge_width(count), kBadgeHeight);
    QPainterPath capsule;
    // Corner radii of half the height give the badge round ends.
    capsule.addRoundedRect(badge, kBadgeHeight / 2, kBadgeHeight / 2);
    p.fillPath(capsule, color(td::ColorToken::danger));
    p.setFont(tw::to_qfont(td::fonts::weighted(td::fonts::micro, td::FontWeight::bold)));
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, count);
  }
}

}  // namespace tonvel_ui::views

/*
 * A fixed 16-pixel icon-only tool button that draws a named symbol. It uses the accent colour
 * while checked and the text colour otherwise. The icon is redrawn on a palette change, a symbol
 * change and both check-state hooks, so it never shows a stale colour. It also has helpers that
 * turn a command's portable shortcut into native text for tooltips.
 */
#include "tonvel_ui/views/toolbar_button.hpp"

#include <QEvent>
#include <QKeySequence>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/core/commands.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

ToolbarButton::ToolbarButton(std::string_view symbol, QWidget* parent) : QToolButton(parent), symbol_(symbol) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setIconSize(QSize(16, 16));
  setFocusPolicy(Qt::TabFocus);
  refresh_icon();
}

void ToolbarButton::set_symbol(std::string_view symbol) {
  // An unchanged symbol skips the redraw.
  if (symbol_ == symbol) return;
  symbol_ = symbol;
  refresh_icon();
}

void ToolbarButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) refresh_icon();
  QToolButton::changeEvent(event);
}

// checkStateSet covers setChecked from code and nextCheckState covers user clicks; both must
// redraw the icon.
void ToolbarButton::checkStateSet() {
  QToolButton::checkStateSet();
  refresh_icon();
}

void ToolbarButton::nextCheckState() {
  QToolButton::nextCheckState();
  refresh_icon();
}

void ToolbarButton::refresh_icon() {
  const td::Appearance look = tw::appearance_of(*this);
  const td::ColorToken token = isChecked() ? td::ColorToken::accent : td::ColorToken::text;
  setIcon(tw::symbol_icon(symbol_, tw::to_qcolor(td::color(token, look))));
}

QString shortcut_text(const core::CommandRow& row) {
  const std::string_view key = row.shortcut;
  // The shortcut is parsed in portable form and shown in the platform's native form, so Qt can
  // show platform symbols on macOS.
  return QKeySequence(qt_text(key), QKeySequence::PortableText)
      .toString(QKeySequence::NativeText);
}

QString shortcut_help(const QString& text, const core::CommandRow& row) {
  // Forms tooltips such as "Play (Ctrl+P)" from the label and the native shortcut text.
  return text + QStringLiteral(" (") + shortcut_text(row) + QStringLiteral(")");
}

}  // namespace tonvel_ui::views

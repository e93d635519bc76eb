/*
 * Two small widgets that draw a named symbol in a design colour token. One shows it as a
 * fixed-size label pixmap, the other as an auto-raised tool button icon. Each redraws on
 * construction, on a token change (label only) and on any palette change, so the symbol's colour
 * follows the current appearance.
 */
#include "tonvel_ui/views/symbol_widgets.hpp"

#include <QEvent>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/symbol_icon.hpp"
#include "tonvel_ui/views/design_names.hpp"

namespace tonvel_ui::views {

SymbolLabel::SymbolLabel(const char* symbol, td::ColorToken color, int size, QWidget* parent)
    : QLabel(parent), symbol_(symbol), color_(color), size_(size) {
  // The label is square, matching the pixmap size that render draws.
  setFixedSize(size, size);
  render();
}

void SymbolLabel::set_token(td::ColorToken color) {
  color_ = color;
  render();
}

void SymbolLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) render();
  QLabel::changeEvent(event);
}

void SymbolLabel::render() {
  // The token is resolved against this widget, so the colour depends on the widget's current
  // palette.
  setPixmap(tw::symbol_icon(symbol_, tw::token_color(color_, *this)).pixmap(size_, size_));
}

SymbolButton::SymbolButton(const char* symbol, td::ColorToken color, QWidget* parent)
    : QToolButton(parent), symbol_(symbol), color_(color) {
  setAutoRaise(true);
  render();
}

void SymbolButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) render();
  QToolButton::changeEvent(event);
}

void SymbolButton::render() {
  setIcon(tw::symbol_icon(symbol_, tw::token_color(color_, *this)));
}

}  // namespace tonvel_ui::views

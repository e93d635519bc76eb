#pragma once
// Named symbols as pictures: the desktop theme's icon for the symbol when
// the theme has one (its symbolic form tinted with the colour asked for),
// else our own drawing in that colour. A name that no row knows is looked
// up in the theme as it is; failing that, a plain ring marks the gap.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <string_view>

class QPainter;

namespace tonvel_design::widgets {

// The symbol drawn into an image of `size` device pixels.
QImage symbol_image(std::string_view name, QSize size, const QColor& color);

// The symbol drawn into `box` (device-independent pixels), sharp at the
// painter's pixel ratio.
void paint_symbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color);

// The symbol as an icon for buttons and menus, drawn at any size; its
// disabled form is paler.
QIcon symbol_icon(std::string_view name, const QColor& color);

}  // namespace tonvel_design::widgets

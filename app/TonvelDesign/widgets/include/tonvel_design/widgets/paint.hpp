#pragma once
// Replaying the core's display lists with QPainter, and the Qt forms of its
// colours and fonts.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

#include "tonvel_design/core/display_list.hpp"

class QPainter;
class QWidget;

namespace tonvel_design::widgets {

QColor to_qcolor(core::Rgba c);

// The UI face (DejaVu Sans) or the code face (DejaVu Sans Mono), sized in
// pixels so that one point of the design is one device-independent pixel.
QFont to_qfont(const core::FontSpec& spec);

// A metric token in whole device-independent pixels, for Qt's integer
// layout margins and spacings.
int to_px(double points);
// Layout margins of metric tokens: the same on every side, or one measure
// left and right and one above and below.
QMargins to_margins(double all);
QMargins to_margins(double horizontal, double vertical);

// A colour token as `widget` is drawn (its appearance), at an opacity.
QColor token_color(core::ColorToken token, const QWidget& widget, double opacity = 1.0);

// A style sheet that draws a label as an overlay read-out: overlay text on
// the overlay plate, its corners and padding from the overlay tokens.
QString overlay_plate_style();

void replay(QPainter& painter, const core::DisplayList& list);

// The appearance a widget is drawn in: dark when its palette's window colour
// is dark. The theme service sets the application palette; a container can
// set another palette to show its children in the other appearance.
core::Appearance appearance_of(const QWidget& widget);

}  // namespace tonvel_design::widgets

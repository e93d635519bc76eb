/*
 * A time canvas for the timeline lanes that passes each left-button press to tap_ with its
 * position, false for a single press and true for a double click; while tap_ is unset, clicks do
 * nothing.
 */
#include "tonvel_ui/views/studio/lanes_canvas.hpp"

#include <QMouseEvent>

#include "tonvel_ui/core/studio/timeline_texts.hpp"
#include "tonvel_ui/views/qt_text.hpp"

namespace tonvel_ui::views {

namespace text = core::timeline_text;

LanesCanvas::LanesCanvas(QWidget* parent)
    : TimeCanvas(qt_text(text::kLanesName), parent) {
  setObjectName(QStringLiteral("timeline-lanes"));
}

void LanesCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && tap_) tap_(event->position(), false);
}

void LanesCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && tap_) tap_(event->position(), true);
}

}  // namespace tonvel_ui::views

/*
 * PlotCanvas draws whatever display list its painter builds from the current width, height and
 * appearance, replayed onto a QPainter on each paint. set_value stores a value text and announces
 * changes only when the canvas is adjustable.
 */
#include "tonvel_ui/views/plot_canvas.hpp"

#include <QPainter>

#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/views/design_names.hpp"

namespace tonvel_ui::views {

PlotCanvas::PlotCanvas(const QString& name, QWidget* parent) : QWidget(parent) { setAccessibleName(name); }

void PlotCanvas::set_painter(Painter painter) {
  painter_ = std::move(painter);
  update();
}

void PlotCanvas::set_value(const QString& value) {
  // An unchanged value returns early, so it is not announced twice.
  if (value == value_) return;
  value_ = value;
  // A picture that is read is not announced; one that is adjusted is.
  if (adjustable()) tw::announce_value(*this, accessible_number());
}

tonvel_design::core::DisplayList PlotCanvas::display_list() const {
  // Without a painter the list is empty and nothing is drawn.
  if (!painter_) return {};
  return painter_(width(), height(), tw::appearance_of(*this));
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  tw::replay(p, display_list());
}

}  // namespace tonvel_ui::views

#pragma once
// A custom-drawn picture that is one accessible element: a name that says
// what it shows and a value that states its main figure in words (its text
// to assistive technologies). It asks its
// painter for a display list at its current size and appearance whenever it
// draws, and replays it; it is not opaque, so the panel shows through.

#include <QWidget>
#include <functional>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_design/widgets/accessible_value.hpp"

namespace tonvel_ui::views {

class PlotCanvas : public QWidget, public tonvel_design::widgets::AccessibleValue {
  Q_OBJECT

 public:
  using Painter = std::function<tonvel_design::core::DisplayList(double width, double height,
                                                                 tonvel_design::core::Appearance appearance)>;

  explicit PlotCanvas(const QString& name, QWidget* parent = nullptr);

  void set_painter(Painter painter);
  // Announced to assistive technologies when it changes, if adjustable.
  void set_value(const QString& value);
  QString accessible_value() const override { return value_; }

  // What the canvas draws at its current size and appearance.
  tonvel_design::core::DisplayList display_list() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Painter painter_;
  QString value_;
};

}  // namespace tonvel_ui::views

#pragma once
// A plot canvas that keeps its last picture: the display list is asked for
// and replayed only after `invalidate()` (or a new painter, size or
// appearance); any other repaint (a playhead moving over it) copies the
// kept picture back into the damaged area. The studio's ruler, lanes and
// piano roll draw thousands of items, so a playback tick must not list them
// again. A scroll along the time axis at the same zoom (`scroll_by`) moves
// the kept picture and replays only the strip the move uncovers.

#include <QImage>
#include <functional>

#include "tonvel_ui/views/plot_canvas.hpp"

namespace tonvel_ui::views {

class TimeCanvas : public PlotCanvas {
  Q_OBJECT

 public:
  explicit TimeCanvas(const QString& name, QWidget* parent = nullptr);

  // What lies in a strip of the canvas, from `left` to `right` (points):
  // at least all that a whole listing draws there.
  using StripPainter = std::function<tonvel_design::core::DisplayList(
      double width, double height, tonvel_design::core::Appearance appearance, double left, double right)>;

  // Replaces the painter and draws anew.
  void set_painter(Painter painter);
  // Lists the strip a scroll along the time axis uncovers; without one
  // (and for a strip across the whole width) the whole canvas is listed and
  // replayed within the strip.
  void set_strip_painter(StripPainter painter) { strip_painter_ = std::move(painter); }
  // The picture changed: list and replay it at the next paint.
  void invalidate();
  // What the canvas shows moved `dx` points to the right (left when
  // negative) and `dy` down (up when negative), nothing else changed: at the
  // next paint the kept picture is moved and the uncovered strip replayed,
  // or, when it cannot be moved by whole pixels one way, drawn anew.
  void scroll_by(double dx, double dy = 0);
  // How many times the picture has been listed and replayed whole, and how
  // many times it was moved and a strip of it replayed.
  int renders() const { return renders_; }
  int strips() const { return strips_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // An image, not a pixmap: the replay fills note rectangles straight into
  // an image's pixels.
  QImage picture_;
  StripPainter strip_painter_;
  bool dirty_ = true;
  // Points the content moved since the picture was drawn.
  double shift_x_ = 0;
  double shift_y_ = 0;
  tonvel_design::core::Appearance appearance_ = tonvel_design::core::Appearance::light;
  int renders_ = 0;
  int strips_ = 0;
};

}  // namespace tonvel_ui::views

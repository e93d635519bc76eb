#pragma once
// The playhead over a time view: laid over the whole area of the view (the
// owner keeps its geometry equal to the view's), transparent to the mouse
// and hidden from assistive technologies. It reads the play position of
// the window's transport and the shared axis; when the position moves it repaints only
// the old and the new 10-point column, so the view beneath only copies its
// kept picture back there. The timeline's ruler shows it with its head, the
// lanes and the piano roll without.

#include <QWidget>
#include <optional>

#include "tonvel_ui/views/studio/studio_axis.hpp"

namespace tonvel_ui::models {
class Transport;
}

namespace tonvel_ui::views {

class PlayheadOverlay final : public QWidget {
  Q_OBJECT

 public:
  PlayheadOverlay(models::Transport& transport, StudioAxis& axis, bool head, QWidget* parent = nullptr);

  // Where the playhead is drawn now, none while outside the area.
  std::optional<double> drawn_x() const { return drawn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<double> current_x() const;
  void moved();
  void repaint_column(std::optional<double> x);

  models::Transport& transport_;
  StudioAxis& axis_;
  bool head_;
  std::optional<double> drawn_;
};

}  // namespace tonvel_ui::views

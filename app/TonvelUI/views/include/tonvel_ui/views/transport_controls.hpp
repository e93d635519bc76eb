#pragma once
// The transport row of the window toolbar: return to start, play or pause,
// stop, the cycle and metronome switches and the position readout. Each
// button runs its Transport menu command through the window's runner; the
// buttons have no shortcuts of their own, their help texts name the menu's.

#include <QWidget>

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class CommandRunner;
class PositionReadout;
class ToolbarButton;

class TransportControls : public QWidget {
  Q_OBJECT

 public:
  TransportControls(models::DocumentModel& model, CommandRunner& commands, QWidget* parent = nullptr);

  ToolbarButton* play_button() const { return play_; }
  ToolbarButton* stop_button() const { return stop_; }
  ToolbarButton* start_button() const { return start_; }
  ToolbarButton* cycle_button() const { return cycle_; }
  ToolbarButton* metronome_button() const { return metronome_; }
  PositionReadout* readout() const { return readout_; }

 private:
  void sync_play();
  void sync_switches();

  models::DocumentModel& model_;
  ToolbarButton* start_;
  ToolbarButton* play_;
  ToolbarButton* stop_;
  ToolbarButton* cycle_;
  ToolbarButton* metronome_;
  PositionReadout* readout_;
};

}  // namespace tonvel_ui::views

#pragma once
// The transport row of the window toolbar: return to start, play or pause,
// stop, the cycle and metronome switches and the position readout. The
// buttons have no shortcuts of their own; their help texts name the
// Transport menu's.

#include <QWidget>

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class PositionReadout;
class SymbolButton;

class TransportControls : public QWidget {
  Q_OBJECT

 public:
  explicit TransportControls(models::DocumentModel& model, QWidget* parent = nullptr);

  SymbolButton* play_button() const { return play_; }
  SymbolButton* stop_button() const { return stop_; }
  SymbolButton* start_button() const { return start_; }
  SymbolButton* cycle_button() const { return cycle_; }
  SymbolButton* metronome_button() const { return metronome_; }
  PositionReadout* readout() const { return readout_; }

 private:
  void sync_play();
  void sync_switches();

  models::DocumentModel& model_;
  SymbolButton* start_;
  SymbolButton* play_;
  SymbolButton* stop_;
  SymbolButton* cycle_;
  SymbolButton* metronome_;
  PositionReadout* readout_;
};

}  // namespace tonvel_ui::views

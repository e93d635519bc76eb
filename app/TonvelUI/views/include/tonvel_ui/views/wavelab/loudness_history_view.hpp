#pragma once
// The wave lab's loudness tool: a rolling minute of the momentary and
// short-term loudness of the engine's master with its integrated loudness,
// beside the current figures, true peak and the monitor's clamped samples,
// and a Reset of the engine's statistics. While another window's program,
// or none, is in the engine it says "Not playing".

#include <QWidget>
#include <array>
#include <memory>

#include "tonvel_ui/views/wavelab/lab_display.hpp"

class QPushButton;

namespace tonvel_ui::models {
class AudioPort;
class LabSignal;
class LoudnessHistoryModel;
class Scheduler;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class PlotCanvas;

class LoudnessHistoryView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelWidth = 220;

  // Polls the statistics of `audio`'s engine on `scheduler` for as long as
  // the view lives.
  LoudnessHistoryView(models::LabSignal& signal, models::AudioPort& audio, models::Scheduler& scheduler,
                      QWidget* parent = nullptr);
  ~LoudnessHistoryView() override;

  models::LoudnessHistoryModel& model() const { return *model_; }
  bool showing_chart() const { return stack_->showing_chart(); }
  PlotCanvas* canvas() const { return canvas_; }
  tonvel_design::widgets::EmptyState* empty_state() const { return stack_->empty_state(); }
  QPushButton* reset_button() const { return reset_; }
  // Momentary, short-term, integrated, true peak, clamped samples.
  const std::array<tonvel_design::widgets::Readout*, 5>& figures() const { return figures_; }

 private:
  void show_owner();
  void show_figures();

  std::unique_ptr<models::LoudnessHistoryModel> model_;
  LabChartStack* stack_;
  PlotCanvas* canvas_;
  QPushButton* reset_;
  std::array<tonvel_design::widgets::Readout*, 5> figures_{};
};

}  // namespace tonvel_ui::views

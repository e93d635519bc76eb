#pragma once
// The wave lab's harmonic lab: the partials of the signal's newest 32768
// samples as a bar chart with the measured figures beside it, remeasured
// about three times a second while shown. In place of the chart it shows the
// lab's empty state when the source has nothing (or only silence) to give,
// and "No pitch found" when the engine finds no fundamental or the signal is
// no steady tone (core::harmonic_lab_steady_tone). The measurement
// and its timing live in its model; the view only presents the last result.

#include <QWidget>
#include <vector>

#include "tonvel_ui/models/wavelab/harmonic_lab_model.hpp"

class QStackedWidget;
class QVBoxLayout;

namespace tonvel_design::widgets {
class EmptyState;
class Readout;
}  // namespace tonvel_design::widgets

namespace tonvel_ui::models {
class Executor;
class LabSignal;
class Scheduler;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class LabEmptyView;
class PlotCanvas;
class TokenLabel;

class HarmonicLabView : public QWidget {
  Q_OBJECT

 public:
  // Measures the signal on the window's clock and background executor.
  HarmonicLabView(models::LabSignal& signal, models::Scheduler& scheduler, models::Executor& executor,
                  QWidget* parent = nullptr);
  ~HarmonicLabView() override;

  models::HarmonicLabModel& lab() { return lab_; }

  // What the content shows now: the empty state, "No pitch found" or the
  // result (chart and figures).
  QWidget* current_content() const;
  LabEmptyView* empty_view() const { return empty_; }
  tonvel_design::widgets::EmptyState* no_pitch_view() const { return no_pitch_; }
  QWidget* result_view() const { return result_; }
  PlotCanvas* chart() const { return chart_; }
  const std::vector<tonvel_design::widgets::Readout*>& readouts() const { return readouts_; }
  // The lines shown, one per partial.
  std::vector<TokenLabel*> partial_lines() const;
  TokenLabel* note() const { return note_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Picks the content for the source and the result.
  void choose_content();
  // Shows the last result's figures.
  void show_result();

  models::LabSignal& signal_;
  models::HarmonicLabModel lab_;
  QStackedWidget* content_;
  LabEmptyView* empty_;
  tonvel_design::widgets::EmptyState* no_pitch_;
  QWidget* result_;
  PlotCanvas* chart_;
  std::vector<tonvel_design::widgets::Readout*> readouts_;
  QVBoxLayout* lines_;
  std::vector<TokenLabel*> line_labels_;
  TokenLabel* note_;
};

}  // namespace tonvel_ui::views

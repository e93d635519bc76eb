#pragma once
// The wave lab's spatial lab: the runtime's pan law with a marker for each
// track of the last compile, beside a list of every track's pan and the
// left and right gains it gets. It measures the compiled timeline, not the
// live signal, and follows each compile and each change of a track colour:
// it takes the compile cycle, the project and the studio's edits.

#include <QWidget>
#include <vector>

#include "tonvel_ui/core/wavelab/spatial_lab.hpp"

#include "tonvel_ui/views/wavelab/lab_display.hpp"

class QVBoxLayout;

namespace tonvel_ui::models {
class CompileCycle;
class DocumentProject;
class StudioEdits;
}  // namespace tonvel_ui::models

namespace tonvel_ui::views {

class PlotCanvas;

class SpatialLabView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelWidth = 290;

  SpatialLabView(const models::CompileCycle& cycle, const models::DocumentProject& project,
                 const models::StudioEdits& studio, QWidget* parent = nullptr);
  ~SpatialLabView() override;

  // Reads the timeline and the track colours again.
  void refresh();

  bool showing_tracks() const { return stack_->showing_chart(); }
  PlotCanvas* canvas() const { return canvas_; }
  tonvel_design::widgets::EmptyState* empty_state() const { return stack_->empty_state(); }
  // One per track, in timeline order.
  const std::vector<tonvel_design::widgets::Readout*>& readouts() const { return readouts_; }
  const std::vector<core::SpatialTrack>& tracks() const { return tracks_; }

 private:
  const models::CompileCycle& cycle_;
  const models::StudioEdits& studio_;
  std::vector<core::SpatialTrack> tracks_;
  LabChartStack* stack_;
  PlotCanvas* canvas_;
  QVBoxLayout* list_;
  std::vector<tonvel_design::widgets::Readout*> readouts_;
};

}  // namespace tonvel_ui::views

#pragma once
// The wave lab's envelope lab: a tool bar with the track and note pickers
// and a caption on when the measurement holds, over either the measured
// envelope (plot and readouts, the ideal ADSR dashed over it) or an empty
// state saying why there is none. It measures the last preview's stems, not
// the live signal: it takes the document's parts its EnvelopeLabModel uses.
// Its state lives in that model and goes with the view.

#include <QWidget>

#include "tonvel_ui/models/wavelab/envelope_lab_model.hpp"

class QComboBox;
class QStackedWidget;

namespace tonvel_design::widgets {
class EmptyState;
}

namespace tonvel_ui::views {

class EnvelopePlot;
class EnvelopeReadouts;
class LabOption;

class EnvelopeLabView final : public QWidget {
  Q_OBJECT

 public:
  explicit EnvelopeLabView(models::EnvelopeLabModel::Parts parts, QWidget* parent = nullptr);
  ~EnvelopeLabView() override;

  models::EnvelopeLabModel& model() const { return *model_; }
  // Shown only with a timeline; entries carry the track ids.
  QComboBox* track_picker() const { return track_picker_; }
  // Shown only with a track.
  QComboBox* note_picker() const { return note_picker_; }
  bool showing_envelope() const;
  tonvel_design::widgets::EmptyState* empty_state() const { return empty_; }
  EnvelopePlot* plot() const { return plot_; }

 private:
  void sync();
  void sync_tracks();
  void sync_notes();

  models::EnvelopeLabModel* model_;
  LabOption* track_option_;
  QComboBox* track_picker_;
  LabOption* note_option_;
  QComboBox* note_picker_;
  QStackedWidget* content_;
  tonvel_design::widgets::EmptyState* empty_;
  EnvelopePlot* plot_;
  EnvelopeReadouts* readouts_;
};

}  // namespace tonvel_ui::views

#pragma once
// The mixer of one document window: a strip per track and bus of the last
// compiled timeline, a divider, the master strip and the loudness panel, in
// a horizontal scroller; an empty state before the first compile. Strips
// are kept by `StripID` and updated in place when the timeline, the
// selection or the studio state changes; a meter tick repaints meters and
// peak holds only. The studio docks it under the timeline; the floating
// mixer panel shows another one over the same model.

#include <QWidget>
#include <vector>

namespace tonvel_design::widgets {
class EmptyState;
}

namespace tonvel_ui::models {
class DocumentModel;
}

class QHBoxLayout;
class QScrollArea;

namespace tonvel_ui::views {

class LoudnessPanel;
class MixerStrip;

class MixerView final : public QWidget {
  Q_OBJECT

 public:
  explicit MixerView(models::DocumentModel& model, QWidget* parent = nullptr);

  // The strips shown, left to right (the master last); empty before the
  // first compile.
  const std::vector<MixerStrip*>& strips() const { return strips_; }
  LoudnessPanel* loudness() const { return loudness_; }
  // Pushes the model's meters to every strip; the ticker calls it.
  void update_meters();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void reload();
  void refresh_strips();

  models::DocumentModel& model_;
  tonvel_design::widgets::EmptyState* empty_;
  QScrollArea* scroller_;
  QHBoxLayout* row_;
  QWidget* divider_;
  LoudnessPanel* loudness_;
  std::vector<MixerStrip*> strips_;
};

class StudioSpace;

// Puts a mixer into the studio's dock while the dock picker shows the
// mixer, and takes it out when the picker turns to another panel.
void dock_mixer(StudioSpace& space, models::DocumentModel& model);

}  // namespace tonvel_ui::views

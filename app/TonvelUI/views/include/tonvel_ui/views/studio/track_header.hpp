#pragma once
// The block at the left end of a track's lane: the track's colour, name and
// instrument, its mute and solo chips and gain, a live level meter, and a
// context menu (show the track's code, recolour it, throw away the studio's
// edits of it). It changes the document only through the document model.
//
// The timeline keeps one header per track `id` and hands it each new
// compile of the track with `set_track`: the header updates its child
// widgets in place, so a press on a chip survives a recompile or a meter
// tick. Meters are pushed by the timeline with `set_meter`.

#include <QWidget>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/meter_level.hpp"

class QMenu;

namespace tonvel_design::widgets {
class LevelMeter;
class ToggleChip;
}  // namespace tonvel_design::widgets

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class TokenLabel;

class TrackHeader final : public QWidget {
  Q_OBJECT

 public:
  TrackHeader(models::DocumentModel& model, const tonvel_bridge::TimelineTrack& track, QWidget* parent = nullptr);

  const tonvel_bridge::TimelineTrack& track() const { return track_; }
  // The compiled track of a new compile (same `id`), the selection or the
  // studio state changed: texts, chips, colour and background follow.
  void set_track(const tonvel_bridge::TimelineTrack& track);
  void refresh();
  void set_meter(const tonvel_design::core::MeterLevel& level);

  // The context menu as it would open now (the caller owns it).
  QMenu* make_menu();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool selected() const;

  models::DocumentModel& model_;
  tonvel_bridge::TimelineTrack track_;
  TokenLabel* name_;
  TokenLabel* subtitle_;
  TokenLabel* gain_;
  tonvel_design::widgets::ToggleChip* mute_;
  tonvel_design::widgets::ToggleChip* solo_;
  tonvel_design::widgets::LevelMeter* meter_;
};

}  // namespace tonvel_ui::views

#pragma once
// The upper half of the studio workspace: the compiled composition on the
// shared time axis. A corner cell with the piece's title and the ruler on
// top; below them the header column (one TrackHeader per track `id`) and
// the lanes, each with the playhead over it. With nothing compiled it shows
// an empty state instead.
//
// Gestures: a click or drag on the ruler seeks, Shift-drag sets the cycle;
// the wheel scrolls the lanes or the axis, Ctrl or Alt with the wheel and a
// pinch zoom; a header's lower edge resizes its lane; a click in a lane
// selects its track and a double click shows the code of the note or track
// under it. Everything goes through the document model.
//
// Repaints follow what changed: a play position moves the playheads only,
// meters update the headers' meters only, and the ruler and the lanes are
// listed anew only when the axis, the scroll, the compile, the studio state,
// the stems or the selection change.

#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/studio/timeline_gestures.hpp"
#include "tonvel_ui/core/studio/timeline_layout.hpp"
#include "tonvel_ui/core/waveform_picture.hpp"

class QStackedLayout;

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class LanesCanvas;
class PlayheadOverlay;
class StudioAxis;
class TimeCanvas;
class TokenLabel;
class TrackHeader;

class StudioTimelineView final : public QWidget {
  Q_OBJECT

 public:
  StudioTimelineView(models::DocumentModel& model, StudioAxis& axis, QWidget* parent = nullptr);
  ~StudioTimelineView() override;

  // The stored vertical scroll (never lowered when the content shrinks)
  // and the layout of the current size.
  double scroll_y() const { return scroll_y_; }
  const core::TimelineLayout& layout_now() const { return layout_; }
  // The header shown for a track `id`, if any.
  TrackHeader* header(std::int64_t id) const;

  // Zooms by `factor` around x of the lanes area.
  void zoom(double factor, double x);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class RulerCanvas;
  friend class ResizeStrip;

  void timeline_changed();
  void sync_headers();
  void stems_changed();
  void place();
  void redraw();
  // The axis moved: at the same zoom the canvases move what they show,
  // otherwise they draw anew.
  void axis_changed();
  void tap(QPointF point, bool reveal);
  // The lanes' list, of a strip of them only when given.
  tonvel_design::core::DisplayList lanes_list(double width, double height, tonvel_design::core::Appearance ap,
                                              std::optional<std::pair<double, double>> strip) const;
  std::vector<double> heights() const;

  models::DocumentModel& model_;
  StudioAxis& axis_;
  QStackedLayout* stack_;
  QWidget* empty_;
  QWidget* content_;
  TokenLabel* title_;
  TimeCanvas* ruler_;
  PlayheadOverlay* ruler_head_;
  QWidget* column_;
  LanesCanvas* lanes_;
  PlayheadOverlay* lanes_head_;
  std::vector<TrackHeader*> headers_;
  std::vector<std::unique_ptr<core::WaveformAudio>> stem_sources_;
  std::vector<const core::WaveformAudio*> stems_;
  core::TimelineLayout layout_;
  // The axis the canvases were last told of.
  core::TimeAxis drawn_axis_;
  double scroll_y_ = 0;
  core::RulerDrag ruler_drag_;
  core::LaneResize lane_resize_;
};

}  // namespace tonvel_ui::views

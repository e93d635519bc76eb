#pragma once
// The studio dock's note editor: the notes of the selected track (else the
// first) on pitch rows against the studio's shared time axis. A header row
// (name, note count, studio edits with "Discard Edits", "Quantise",
// "Delete", a hint) above a keyboard column beside the note grid, and the
// velocity lane below. The keyboard, the grid and the lane are one canvas
// each, drawn from the core's display lists; the playhead lies over the
// grid. With nothing to show it shows an empty state.
//
// The view state (selection by note index, the drag in progress) lives as
// long as the view: the selection survives recompiles and empties when the
// shown track changes.

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "tonvel_ui/core/studio/piano_roll_layout.hpp"
#include "tonvel_ui/core/studio/piano_roll_picture.hpp"
#include "tonvel_ui/core/studio/snap_mode.hpp"
#include "tonvel_ui/models/studio/audition_record.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"

class QAbstractButton;
class QKeyEvent;
class QStackedLayout;

namespace tonvel_ui::models {
class DocumentModel;
}

namespace tonvel_ui::views {

class PlayheadOverlay;
class StudioSpace;
class StudioAxis;
class TimeCanvas;
class TokenLabel;
class KeyboardCanvas;
class RollCanvas;
class VelocityCanvas;

class PianoRollView final : public QWidget {
  Q_OBJECT

 public:
  PianoRollView(models::DocumentModel& model, StudioAxis& axis, core::SnapMode snap, QWidget* parent = nullptr);
  ~PianoRollView() override;

  // The track shown, none without a timeline or tracks.
  const tonvel_bridge::TimelineTrack* track() const;
  const core::NoteSelection& selection() const { return selection_; }
  const std::optional<core::DragState>& drag() const { return drag_; }
  core::PitchRange range() const { return range_; }
  double row_height() const { return row_h_; }
  // The note grid (for tests and the accessibility tree).
  QWidget* grid() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class KeyboardCanvas;
  friend class RollCanvas;
  friend class VelocityCanvas;

  void timeline_changed();
  void refresh_header();
  void place();
  void redraw();
  void set_selection(core::NoteSelection selection);
  void set_drag(std::optional<core::DragState> drag);
  // The edits: each is one model call (one undo step) when it changes
  // something.
  void finish_drag(const core::DragState& drag);
  void add_note(QPointF at);
  void delete_selection();
  void transpose(int delta);
  void quantise();
  bool key(QKeyEvent* event);
  std::vector<tonvel_bridge::TimelineNote> selected_notes(const tonvel_bridge::TimelineTrack& track) const;
  void edit(const std::vector<tonvel_bridge::TimelineNote>& notes, const char* action,
            const core::NoteTransform& transform);
  core::RollFrame frame() const;
  // The note grid's list on `axis`, of the given layer.
  tonvel_design::core::DisplayList roll_list(core::TimeAxis axis, double width, double height,
                                             tonvel_design::core::Appearance appearance, core::RollLayer layer) const;

  models::DocumentModel& model_;
  StudioAxis& axis_;
  core::SnapMode snap_;
  core::NoteSelection selection_;
  std::optional<core::DragState> drag_;
  models::AuditionRecord audition_;
  std::optional<std::int64_t> shown_id_;
  core::PitchRange range_;
  double row_h_ = core::PianoRollMetrics::kMaxRowHeight;

  QStackedLayout* stack_;
  QWidget* empty_;
  QWidget* content_;
  QWidget* header_;
  TokenLabel* name_;
  TokenLabel* count_;
  TokenLabel* edits_;
  QAbstractButton* discard_;
  QAbstractButton* quantise_;
  QAbstractButton* delete_;
  KeyboardCanvas* keyboard_;
  TokenLabel* velocity_caption_;
  RollCanvas* roll_;
  PlayheadOverlay* playhead_;
  VelocityCanvas* velocity_;
};

// Puts the piano roll into the studio's dock whenever its dock picker asks
// for the roll, made anew with the snap grid of the moment.
void dock_piano_roll(StudioSpace& space, models::DocumentModel& model);

}  // namespace tonvel_ui::views

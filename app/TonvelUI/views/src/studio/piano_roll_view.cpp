/*
 * Edits the notes of the selected timeline track in a stacked view that holds either an empty
 * state or a header, a keyboard column, a note grid and a velocity lane. The three canvases keep a
 * reference to PianoRollView and read its selection_, drag_, axis_, range_ and row_h_ directly.
 * They report gestures back through set_selection, set_drag and finish_drag. A press hit-tests and
 * starts a drag, a move updates the drag's offsets, and a release clears the drag and turns it
 * into a studio edit. During a drag the grid paints from kept pictures rather than relisting. A
 * timeline or track change runs timeline_changed, which resets the state, lays the view out and
 * redraws. dock_piano_roll builds the view into the studio dock while the roll panel is chosen.
 */
#include "tonvel_ui/views/studio/piano_roll_view.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QComboBox>
#include <QImage>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <optional>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/musical_grid.hpp"
#include "tonvel_ui/core/studio/note_transforms.hpp"
#include "tonvel_ui/core/studio/piano_roll_edits.hpp"
#include "tonvel_ui/core/studio/piano_roll_picture.hpp"
#include "tonvel_ui/core/studio/piano_roll_texts.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/studio/playhead_overlay.hpp"
#include "tonvel_ui/views/studio/studio_axis.hpp"
#include "tonvel_ui/views/studio/studio_space.hpp"
#include "tonvel_ui/views/studio/time_canvas.hpp"

namespace tonvel_ui::views {

namespace piano_text = core::piano_roll_text;
using M = core::PianoRollMetrics;

namespace {

// Flat until hovered, and reached by Tab but not focused by a click, so the grid keeps the
// keyboard after a button press.
QToolButton* small_button(std::string_view title, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(qt_text(title));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

// Reads the live keyboard state, so handlers that have no key event can still see Shift.
bool shift_held() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

// Whether the grid shows what it shows without a drag: none, a velocity
// drag (the lane's), or a move that has not moved yet, whose notes lie where
// they lay. A click is such a move from press to release.
bool plain_grid(const std::optional<core::DragState>& drag) {
  // For example, a move whose offsets are both 0 counts as plain, but one that has slid 0.01 s
  // does not.
  return !drag || drag->kind == core::DragKind::velocity ||
         (drag->kind == core::DragKind::move && drag->delta_seconds == 0 && drag->delta_pitch == 0);
}

}  // namespace

// The note grid: pitch rows, bar and beat lines and the notes, with the
// note gesture.
class RollCanvas final : public TimeCanvas {
 public:
  explicit RollCanvas(PianoRollView& view) : TimeCanvas(QString()), view_(view) {
    setObjectName(QStringLiteral("piano-roll"));
    // Click focus lets the arrow and delete keys reach key() once the grid has been clicked.
    setFocusPolicy(Qt::ClickFocus);
  }

  // The picture changed: listed anew at the next paint.
  void refresh() {
    // Dropping the kept pictures forces the next drag paint to make them again from the current
    // state.
    layers_.reset();
    invalidate();
  }
  // Only the drag's offset changed.
  void drag_moved() { update(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) press(event->position());
  }
  // Qt's second press of a double click: the press logic runs again.
  // Qt's second press of a double click: the press logic runs again, then
  // a note is added there (only on empty space, where no drag starts).
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    press(event->position());
    view_.add_note(event->position());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Movement counts only between a left press on this canvas and its release.
    if (!pressed_) return;
    const QPointF d = event->position() - start_;
    if (!view_.drag_) {
      // No note was hit: every change repeats the empty-space rule.
      if (!shift_held()) view_.set_selection({});
      return;
    }
    core::DragState drag = *view_.drag_;
    // The offset turns into time through the zoom: 50 points at 100 points per second is 0.5 s.
    drag.delta_seconds = d.x() / view_.axis_.value().points_per_second;
    // Pitch rises as y falls. With 12-point rows, a 30-point rise is -2.5 rows; lround gives -3,
    // and the sign change makes it +3 semitones.
    if (drag.kind == core::DragKind::move) drag.delta_pitch = -static_cast<int>(std::lround(d.y() / view_.row_h_));
    view_.set_drag(drag);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // The drag is copied first because set_drag replaces view_.drag_ before finish_drag uses it.
    const std::optional<core::DragState> drag = view_.drag_;
    view_.set_drag(std::nullopt);
    if (drag) view_.finish_drag(*drag);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Keys that key() does not take go on to the base canvas.
    if (!view_.key(event)) TimeCanvas::keyPressEvent(event);
  }

  // A note drag lays the kept picture of what it leaves alone under the
  // notes it changes: a move shifts their kept picture, a resize lists its
  // one note anew. Nothing else is listed while the pointer moves. The
  // pictures are made at the first movement: a click never needs them.
  void paintEvent(QPaintEvent* event) override {
    // The normal paint runs when the grid is plain or when paint_drag cannot draw. The layers are
    // dropped then, so a later drag lists afresh.
    if (plain_grid(view_.drag_) || !paint_drag()) {
      layers_.reset();
      TimeCanvas::paintEvent(event);
    }
  }

 private:
  // A move's notes are listed one canvas width beyond each side of where
  // the drag has taken them, so that they slide in from outside the view;
  // a drag further than that lists them again.
  struct DragLayers {
    // still holds every note the drag leaves in place; carried holds the moved notes, three canvas
    // widths wide.
    QImage still;
    QImage carried;
    // listed_dx is the drag offset, in points, at which carried was listed.
    double listed_dx = 0;
  };

  QImage picture_of(const td::DisplayList& list, double width, double height) const {
    const double ratio = devicePixelRatioF();
    // Sized in device pixels with the ratio set on the image, so drawing it back maps one image
    // pixel onto each screen pixel.
    QImage image((QSizeF(width, height) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // A zero-sized image is null; it stays blank, and drawing it draws nothing.
    if (!image.isNull()) {
      QPainter p(&image);
      tw::replay(p, list);
    }
    return image;
  }

  bool paint_drag() {
    const core::DragState& drag = *view_.drag_;
    const core::TimeAxis axis = view_.axis_.value();
    const double w = width();
    const double h = height();
    // Written as negated comparisons so that NaN fails too; with no size or no zoom the caller
    // falls back to the normal paint.
    if (!(w > 0) || !(h > 0) || !(axis.points_per_second > 0)) return false;
    const auto ap = tw::appearance_of(*this);
    const double dx = drag.delta_seconds * axis.points_per_second;
    const bool move = drag.kind == core::DragKind::move;
    // The still picture is made once per drag, at its first painted movement, and kept until
    // refresh drops it.
    if (!layers_) {
      layers_.emplace();
      layers_->still = picture_of(view_.roll_list(axis, w, h, ap, core::RollLayer::still), w, h);
    }
    // The carried picture is relisted once the drag has slid more than a width from where it was
    // listed: with w = 800 and listed_dx = 0, a dx of 900 relists.
    if (move && (layers_->carried.isNull() || std::abs(dx - layers_->listed_dx) > w)) {
      // Listed as if the view began one width further left, and the drag
      // had gone `dx` already.
      const core::TimeAxis wide{axis.points_per_second, axis.origin - (dx + w) / axis.points_per_second};
      // At least the view's height and tall enough for every pitch row, so a pitch shift brings in
      // rows from outside the view.
      const double tall = std::max(h, view_.row_h_ * (view_.range_.rows() + 1));
      layers_->carried = picture_of(view_.roll_list(wide, 3 * w, tall, ap, core::RollLayer::carried), 3 * w, tall);
      layers_->listed_dx = dx;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), layers_->still);
    if (move) {
      // Whole device pixels: the picture is copied, never resampled.
      const double ratio = devicePixelRatioF();
      const auto pixel = [ratio](double v) { return std::round(v * ratio) / ratio; };
      // At listing time dx equals listed_dx, so the picture is drawn at -w and its middle third
      // lies over the view. Later it shifts by the further drag and by whole rows of pitch.
      p.drawImage(QPointF(pixel(dx - layers_->listed_dx - w), pixel(-drag.delta_pitch * view_.row_h_)),
                  layers_->carried);
    } else {
      // A resize has only its one note to list, so it is listed anew on each paint.
      tw::replay(p, view_.roll_list(axis, w, h, ap, core::RollLayer::carried));
    }
    return true;
  }

  void press(QPointF at) {
    setFocus(Qt::MouseFocusReason);
    pressed_ = true;
    start_ = at;
    const tonvel_bridge::TimelineTrack* track = view_.track();
    // Without a track the press still counts as pressed, so a later movement applies the
    // empty-space rule.
    if (track == nullptr) return;
    const auto hit = core::hit_note(track->notes, view_.frame(), view_.selection_, std::nullopt, {at.x(), at.y()});
    if (!hit) {
      // A press on empty space clears the selection unless Shift is held, and it drops any drag.
      if (!shift_held()) view_.set_selection({});
      view_.set_drag(std::nullopt);
      return;
    }
    const std::int64_t index = track->notes[hit->position].index;
    core::NoteSelection selection = view_.selection_;
    if (shift_held()) {
      // Shift toggles the note: erase returns 0 when the note was absent, and the note is then
      // inserted.
      if (!selection.erase(index)) selection.insert(index);
    } else if (!selection.contains(index)) {
      // A note that is already selected keeps the whole group, so the drag moves every selected
      // note.
      selection = {index};
    }
    view_.set_selection(std::move(selection));
    // The offsets start at 0, so the press alone counts as a plain grid and nothing is relisted.
    view_.set_drag(core::DragState{hit->resize ? core::DragKind::resize : core::DragKind::move, index, 0, 0, 0});
  }

  PianoRollView& view_;
  bool pressed_ = false;
  QPointF start_;
  std::optional<DragLayers> layers_;
};

// The keyboard column: a press sounds the key's pitch on the track's
// instrument until the release; sliding over other keys changes nothing.
class KeyboardCanvas final : public TimeCanvas {
 public:
  explicit KeyboardCanvas(PianoRollView& view) : TimeCanvas(qt_text(piano_text::kKeyboardName)), view_(view) {
    setObjectName(QStringLiteral("piano-roll-keyboard"));
    setToolTip(qt_text(piano_text::kKeyboardHelp));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const tonvel_bridge::TimelineTrack* track = view_.track();
    if (track == nullptr) return;
    // The pitch comes from the row under y, counted down from range_.high in rows of row_h_.
    view_.audition_.press(track->id,
                          core::audition_pitch(view_.range_.high, view_.row_h_, event->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) view_.audition_.release();
  }

 private:
  PianoRollView& view_;
};

// The velocity lane: a stem and a knob per note.
class VelocityCanvas final : public TimeCanvas {
 public:
  explicit VelocityCanvas(PianoRollView& view) : TimeCanvas(qt_text(piano_text::kVelocitiesName)), view_(view) {
    setObjectName(QStringLiteral("piano-roll-velocities"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const tonvel_bridge::TimelineTrack* track = view_.track();
    if (track == nullptr) return;
    // The note is picked by x; a press where no note is found does nothing.
    const auto target = core::velocity_target(track->notes, view_.axis_.value(), event->position().x());
    if (!target) return;
    const std::int64_t index = track->notes[*target].index;
    // The lane selects only the note it grabs, and the velocity follows the press height at once.
    view_.set_selection({index});
    change(index, event->position().y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // There is no pressed check: movement changes the velocity only while a velocity drag exists.
    if (view_.drag_ && view_.drag_->kind == core::DragKind::velocity) change(view_.drag_->note, event->position().y());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !view_.drag_ || view_.drag_->kind != core::DragKind::velocity) return;
    const core::DragState drag = *view_.drag_;
    view_.set_drag(std::nullopt);
    // The release commits the lane value as a velocity edit.
    view_.finish_drag(drag);
  }

 private:
  void change(std::int64_t index, double y) {
    // The lane height bounds the conversion from y to a lane velocity.
    view_.set_drag(core::DragState{core::DragKind::velocity, index, 0, 0, core::lane_velocity(y, height())});
  }

  PianoRollView& view_;
};

PianoRollView::PianoRollView(models::DocumentModel& model, StudioAxis& axis, core::SnapMode snap, QWidget* parent)
    : QWidget(parent), model_(model), axis_(axis), snap_(snap), audition_(model.studio_edits()) {
  setObjectName(QStringLiteral("piano-roll-view"));
  // The stack holds the empty state and the content; timeline_changed chooses between them.
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  empty_ = new tw::EmptyState(qt_text(piano_text::kEmptyTitle), qt_text(piano_text::kEmptyMessage),
                              qt_text(piano_text::kEmptySymbol));
  content_ = new QWidget;
  stack_->addWidget(empty_);
  stack_->addWidget(content_);

  header_ = new QWidget(content_);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(tw::to_margins(td::metrics::inset, 0));
  row->setSpacing(10);
  name_ = new TokenLabel({}, td::fonts::title, td::ColorToken::text, header_);
  count_ = new TokenLabel({}, td::fonts::value, td::ColorToken::textSecondary, header_);
  edits_ = new TokenLabel({}, td::fonts::value, td::ColorToken::bloom, header_);
  edits_->setToolTip(qt_text(piano_text::kEditsHelp));
  discard_ = small_button(piano_text::kDiscard, header_);
  discard_->setObjectName(QStringLiteral("piano-roll-discard"));
  quantise_ = small_button(piano_text::kQuantise, header_);
  // snap_ stays fixed for the view's life, so with snapping off the quantise button stays
  // disabled.
  quantise_->setEnabled(snap_ != core::SnapMode::off);
  quantise_->setToolTip(QString::fromStdString(piano_text::quantise_help(snap_)));
  delete_ = small_button(piano_text::kDelete, header_);
  auto* hint = new TokenLabel(qt_text(piano_text::kHint), td::fonts::caption, td::ColorToken::textTertiary, header_);
  row->addWidget(name_);
  row->addWidget(count_);
  row->addWidget(edits_);
  row->addWidget(discard_);
  row->addStretch(1);
  row->addWidget(quantise_);
  row->addWidget(delete_);
  row->addWidget(hint);

  keyboard_ = new KeyboardCanvas(*this);
  keyboard_->setParent(content_);
  velocity_caption_ =
      new TokenLabel(qt_text(piano_text::kVelocityCaption), td::fonts::caption, td::ColorToken::textTertiary, content_);
  velocity_caption_->setAlignment(Qt::AlignCenter);
  roll_ = new RollCanvas(*this);
  roll_->setParent(content_);
  // The playhead is a child of the grid; place() lays it over the grid's whole rect.
  playhead_ = new PlayheadOverlay(model_.transport(), axis_, false, roll_);
  velocity_ = new VelocityCanvas(*this);
  velocity_->setParent(content_);

  // The painters read range_, row_h_ and the other fields at paint time, so those must be set
  // before any invalidation.
  keyboard_->set_painter([this](double width, double, td::Appearance) {
    return core::keyboard_display(range_, row_h_, width);
  });
  roll_->set_painter([this](double width, double height, td::Appearance ap) {
    return roll_list(axis_.value(), width, height, ap, core::RollLayer::all);
  });
  velocity_->set_painter([this](double width, double height, td::Appearance ap) {
    const tonvel_bridge::TimelineTrack* shown = track();
    if (shown == nullptr) return td::DisplayList{};
    const td::Rgba color = td::track_color(model_.studio_edits().color_index(*shown)).resolve(ap);
    return core::velocity_display(
        core::VelocityInput{*shown, axis_.value(), selection_, drag_, color, width, height, ap});
  });

  connect(&model_.compile_cycle(), &models::CompileCycle::timelineChanged, this, &PianoRollView::timeline_changed);
  // Choosing another track is handled like a new timeline.
  connect(&model_.studio_edits(), &models::StudioEdits::selectedTrackChanged, this, &PianoRollView::timeline_changed);
  connect(&model_.project(), &models::DocumentProject::bundleChanged, this, [this] {
    refresh_header();
    redraw();
  });
  connect(&axis_, &StudioAxis::changed, this, &PianoRollView::redraw);
  connect(discard_, &QAbstractButton::clicked, this, [this] {
    if (const tonvel_bridge::TimelineTrack* shown = track()) {
      set_selection({});
      // Note overrides are kept per track name, so every edit on this track is dropped.
      model_.studio_edits().remove_note_overrides(shown->name);
    }
  });
  connect(delete_, &QAbstractButton::clicked, this, &PianoRollView::delete_selection);
  connect(quantise_, &QAbstractButton::clicked, this, &PianoRollView::quantise);
  timeline_changed();
}

PianoRollView::~PianoRollView() = default;

std::vector<tonvel_bridge::TimelineNote> PianoRollView::selected_notes(const tonvel_bridge::TimelineTrack& track) const {
  std::vector<tonvel_bridge::TimelineNote> notes;
  // Notes come back in the track's order, not the order of selection.
  for (const auto& n : track.notes)
    if (selection_.contains(n.index)) notes.push_back(n);
  return notes;
}

void PianoRollView::edit(const std::vector<tonvel_bridge::TimelineNote>& notes, const char* action,
                         const core::NoteTransform& transform) {
  const tonvel_bridge::TimelineTrack* shown = track();
  // An empty list makes no edit, so transposing or deleting with nothing selected does nothing.
  if (shown == nullptr || notes.empty()) return;
  // The notes are copies: the edit may recompile and replace the track.
  const tonvel_bridge::TimelineTrack track_copy = *shown;
  model_.studio_edits().edit_notes(notes, track_copy, QString::fromUtf8(action), transform);
}

void PianoRollView::finish_drag(const core::DragState& drag) {
  const tonvel_bridge::TimelineTrack* shown = track();
  const auto& timeline = model_.compile_cycle().timeline();
  if (shown == nullptr || !timeline) return;
  const auto anchor = std::find_if(shown->notes.begin(), shown->notes.end(),
                                   [&](const tonvel_bridge::TimelineNote& n) { return n.index == drag.note; });
  // A drag whose grabbed note is gone makes no edit.
  if (anchor == shown->notes.end()) return;
  const core::MusicalGrid grid(timeline->bars);
  const tonvel_bridge::TimelineNote a = *anchor;
  switch (drag.kind) {
    case core::DragKind::move: {
      // A move that stayed where it was pressed is a click, and it leaves the notes alone.
      if (core::is_click(drag, axis_.value().points_per_second)) return;
      // The offset is snapped from the grabbed note, then applied with the pitch shift to every
      // selected note.
      const tonvel_bridge::Ratio offset = core::move_offset(a, drag.delta_seconds, grid, snap_);
      const int dp = drag.delta_pitch;
      edit(selected_notes(*shown), core::roll_action::kMove, core::move_notes(offset, dp));
      return;
    }
    case core::DragKind::resize: {
      if (core::is_click(drag, axis_.value().points_per_second)) return;
      // A resize changes the grabbed note only; when no length comes back, nothing is edited.
      const auto length = core::resized_length(a, drag.delta_seconds, grid, snap_);
      if (!length) return;
      edit({a}, core::roll_action::kResize, core::resize_note(*length));
      return;
    }
    case core::DragKind::velocity: {
      // The lane value is converted into the note's stored velocity.
      edit({a}, core::roll_action::kVelocity, core::change_velocity(core::stored_velocity(drag.velocity)));
      return;
    }
  }
}

void PianoRollView::add_note(QPointF at) {
  const tonvel_bridge::TimelineTrack* shown = track();
  const auto& timeline = model_.compile_cycle().timeline();
  if (shown == nullptr || !timeline) return;
  const core::MusicalGrid grid(timeline->bars);
  // When added_note gives no note, nothing is added.
  if (auto note = core::added_note(*shown, grid, snap_, frame(), {at.x(), at.y()}))
    model_.studio_edits().add_note(*note);
}

void PianoRollView::delete_selection() {
  const tonvel_bridge::TimelineTrack* shown = track();
  if (shown == nullptr) return;
  const auto notes = selected_notes(*shown);
  if (notes.empty()) return;
  edit(notes, core::roll_action::kDelete, core::delete_notes());
  // The selection is cleared after the delete because its notes are gone.
  set_selection({});
}

void PianoRollView::transpose(int delta) {
  const tonvel_bridge::TimelineTrack* shown = track();
  if (shown == nullptr) return;
  edit(selected_notes(*shown), core::roll_action::kTranspose, core::transpose_notes(delta));
}

void PianoRollView::quantise() {
  const tonvel_bridge::TimelineTrack* shown = track();
  const auto& timeline = model_.compile_cycle().timeline();
  if (shown == nullptr || !timeline) return;
  // With nothing selected, the whole track is quantised.
  const auto notes = selection_.empty() ? shown->notes : selected_notes(*shown);
  // The grid views the bars of the timeline at the moment of the call.
  edit(notes, core::roll_action::kQuantise, core::quantise_notes(timeline->bars, snap_));
}

bool PianoRollView::key(QKeyEvent* event) {
  // Keys with Ctrl or Alt belong to the menus.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      delete_selection();
      return true;
    case Qt::Key_Up:
      // Shift moves by 12 semitones, an octave, and a plain arrow moves by 1.
      transpose(shift ? 12 : 1);
      return true;
    case Qt::Key_Down:
      transpose(shift ? -12 : -1);
      return true;
    default:
      return false;
  }
}

const tonvel_bridge::TimelineTrack* PianoRollView::track() const {
  const auto& timeline = model_.compile_cycle().timeline();
  // A missing timeline is passed as nullptr.
  return core::shown_track(timeline ? &*timeline : nullptr, model_.studio_edits().selected_track());
}

QWidget* PianoRollView::grid() const { return roll_; }

core::RollFrame PianoRollView::frame() const { return {axis_.value(), range_.high, row_h_}; }

td::DisplayList PianoRollView::roll_list(core::TimeAxis axis, double width, double height, td::Appearance ap,
                                         core::RollLayer layer) const {
  const tonvel_bridge::TimelineTrack* shown = track();
  if (shown == nullptr) return {};
  const td::Rgba color = td::track_color(model_.studio_edits().color_index(*shown)).resolve(ap);
  // The axis comes from the caller rather than axis_, so paint_drag can list a frame that is
  // widened and shifted.
  return core::roll_display(core::RollInput{*shown, model_.compile_cycle().timeline()->bars,
                                            core::RollFrame{axis, range_.high, row_h_}, range_.low, selection_, drag_,
                                            color, width, height, ap, layer});
}

void PianoRollView::timeline_changed() {
  const tonvel_bridge::TimelineTrack* shown = track();
  const std::optional<std::int64_t> id = shown ? std::optional(shown->id) : std::nullopt;
  // Only a change of track identity resets the selection and the drag; a recompile of the same
  // track keeps both.
  if (id != shown_id_) {
    selection_.clear();
    drag_.reset();
    shown_id_ = id;
  }
  // A recompile mid-drag may remove the grabbed note: the drag ends.
  if (drag_ && shown != nullptr &&
      std::none_of(shown->notes.begin(), shown->notes.end(),
                   [&](const tonvel_bridge::TimelineNote& n) { return n.index == drag_->note; }))
    drag_.reset();
  stack_->setCurrentWidget(shown ? content_ : empty_);
  // With no track shown, the last pitch range stays in range_.
  if (shown) range_ = core::pitch_range(shown->lowest_pitch, shown->highest_pitch);
  refresh_header();
  // place runs after range_ is set because row_h_ depends on its row count, and redraw needs
  // row_h_.
  place();
  redraw();
}

void PianoRollView::refresh_header() {
  const tonvel_bridge::TimelineTrack* shown = track();
  // With no track, the header keeps its last texts behind the empty state.
  if (shown == nullptr) return;
  name_->set_full_text(QString::fromStdString(shown->name));
  count_->set_full_text(QString::fromStdString(piano_text::note_count(shown->notes.size())));
  const std::int64_t edits = model_.studio_edits().note_override_count(shown->name);
  // The edit count and the discard button show only when the track has overrides.
  edits_->setVisible(edits > 0);
  discard_->setVisible(edits > 0);
  edits_->set_full_text(QString::fromStdString(piano_text::edit_count(edits)));
  delete_->setEnabled(!selection_.empty());
  roll_->setAccessibleName(QString::fromStdString(piano_text::roll_name(shown->name)));
  roll_->set_value(QString::fromStdString(piano_text::roll_value(shown->notes.size(), selection_.size())));
}

void PianoRollView::place() {
  const int w = width();
  const int h = height();
  const int header_h = static_cast<int>(M::kHeaderHeight);
  header_->setGeometry(0, 0, w, header_h);
  // The +1 leaves room for the hairline that paintEvent draws at header_h.
  const int top = header_h + 1;
  const double area = h - top;
  const double grid_h = core::grid_height(area);
  // The row height is the grid height shared among the range's rows.
  row_h_ = core::row_height(grid_h, range_.rows());
  const int gh = static_cast<int>(std::lround(grid_h));
  const int kw = static_cast<int>(M::kKeyboardWidth);
  const int lane = static_cast<int>(M::kVelocityLaneHeight);
  keyboard_->setGeometry(0, top, kw, gh);
  velocity_caption_->setGeometry(0, top + gh, kw, lane);
  // The width is clamped at 0 for a view narrower than the keyboard.
  roll_->setGeometry(kw, top, std::max(w - kw, 0), gh);
  playhead_->setGeometry(roll_->rect());
  velocity_->setGeometry(kw, top + gh, std::max(w - kw, 0), lane);
}

void PianoRollView::redraw() {
  keyboard_->invalidate();
  roll_->refresh();
  velocity_->invalidate();
}

void PianoRollView::set_selection(core::NoteSelection selection) {
  // An equal selection returns early, so no header refresh or repaint happens.
  if (selection == selection_) return;
  selection_ = std::move(selection);
  refresh_header();
  roll_->refresh();
  velocity_->invalidate();
}

void PianoRollView::set_drag(std::optional<core::DragState> drag) {
  if (drag == drag_) return;
  const auto is_velocity = [](const std::optional<core::DragState>& d) {
    return d && d->kind == core::DragKind::velocity;
  };
  // The same note drag going on: its kept layers stay.
  const bool going_on = drag && drag_ && drag->kind != core::DragKind::velocity && drag->kind == drag_->kind &&
                        drag->note == drag_->note;
  // The lane shows velocity drags only, the grid note drags only.
  const bool lane = is_velocity(drag) || is_velocity(drag_);
  const bool grid = (drag && !is_velocity(drag)) || (drag_ && !is_velocity(drag_));
  // A click (a move pressed and released where it began) leaves the grid
  // as it was.
  const bool same_grid = plain_grid(drag) && plain_grid(drag_);
  drag_ = drag;
  if (lane) velocity_->invalidate();
  // Trace: a press sets a still move where there was none; both sides are plain, so nothing
  // repaints. The first movement is the same drag going on, so drag_moved paints it with fresh
  // layers. The release to none is a grid change but not going on, so refresh relists. A click's
  // release is plain on both sides and returns here.
  if (same_grid) return;
  if (going_on) {
    roll_->drag_moved();
  } else if (grid) {
    roll_->refresh();
  }
}

void PianoRollView::resizeEvent(QResizeEvent*) {
  place();
  redraw();
}

void PianoRollView::paintEvent(QPaintEvent*) {
  // With no track the empty state covers the view, so nothing is painted.
  if (track() == nullptr) return;
  QPainter p(this);
  const auto ap = tw::appearance_of(*this);
  p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::panel, ap)));
  const int header_h = static_cast<int>(M::kHeaderHeight);
  p.fillRect(QRect(0, 0, width(), header_h), tw::to_qcolor(td::color(td::ColorToken::well, ap)));
  // The one-point hairline between the header and the grid, at the row that place() leaves free.
  p.fillRect(QRect(0, header_h, width(), 1), tw::to_qcolor(td::color(td::ColorToken::hairline, ap)));
  const QRect caption = velocity_caption_->geometry();
  p.fillRect(caption, tw::to_qcolor(td::color(td::ColorToken::well, ap)));
}

void dock_piano_roll(StudioSpace& space, models::DocumentModel& model) {
  const auto fill = [&space, &model] {
    // Each dock change or snap choice made while the roll is wanted builds a new view with the
    // current snap mode and replaces the dock content.
    if (space.dock_panel().toStdString() == StudioSpace::kDockRoll)
      space.set_dock_content(new PianoRollView(model, space.axis(), space.snap_mode()));
    else if (qobject_cast<PianoRollView*>(space.dock_content()) != nullptr)
      space.set_dock_content(nullptr);
  };
  QObject::connect(&space, &StudioSpace::dockChanged, &space, fill);
  // The snap box is found by its object name; without one, a snap change does not rebuild the
  // view.
  if (auto* snap = space.findChild<QComboBox*>(QStringLiteral("studio-snap")))
    QObject::connect(snap, &QComboBox::activated, &space, fill);
  // Called once now so that a dock already set to the roll is filled at once.
  fill();
}

}  // namespace tonvel_ui::views

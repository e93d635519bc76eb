/*
 * Shows the compiled timeline: a title and ruler along the top, track headers down the left and
 * the lanes canvas, with a PlayheadOverlay on each canvas. An empty state replaces all of this
 * when there is no timeline. Document-model signals drive updates, and timeline_changed rebuilds
 * stems, headers, geometry and drawings in that order. The shared StudioAxis sets horizontal
 * position and zoom, while scroll_y_ and core::TimelineLayout set vertical placement through
 * place(). Wheel, pinch, ruler drags, lane taps and resize strips turn input into axis changes,
 * seeks or studio edits. RulerCanvas and ResizeStrip use the view's members directly.
 */
#include "tonvel_ui/views/studio/studio_timeline_view.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_ui/core/studio/lanes_picture.hpp"
#include "tonvel_ui/core/studio/ruler_picture.hpp"
#include "tonvel_ui/core/studio/timeline_texts.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/document_project.hpp"
#include "tonvel_ui/models/preview_export.hpp"
#include "tonvel_ui/models/source_edits.hpp"
#include "tonvel_ui/models/studio/studio_edits.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/studio/lanes_canvas.hpp"
#include "tonvel_ui/views/studio/playhead_overlay.hpp"
#include "tonvel_ui/views/studio/studio_axis.hpp"
#include "tonvel_ui/views/studio/track_header.hpp"

namespace tonvel_ui::views {

namespace text = core::timeline_text;

namespace {

// Height of the hairline between the ruler and the lanes.
constexpr int kDivider = 1;

}  // namespace

// The ruler: seeks on a click or drag, sets the cycle on a Shift-drag (Shift
// read when each change happens), and steps the playhead by a bar for
// assistive technologies and, once Tab has reached it, for the arrow keys.
class RulerCanvas final : public TimeCanvas {
 public:
  explicit RulerCanvas(StudioTimelineView& view) : TimeCanvas(qt_text(text::kRulerName)), view_(view) {
    setObjectName(QStringLiteral("timeline-ruler"));
    setToolTip(qt_text(text::kRulerHelp));
    setCursor(Qt::PointingHandCursor);
    // An adjustable control: Tab reaches it (a click seeks, and leaves the
    // focus where it was).
    setFocusPolicy(Qt::TabFocus);
  }

  bool adjustable() const override { return true; }
  // Moves the playhead one ruler step, taken from the timeline's bars, forward or back. With a 2 s
  // step, 10 s becomes 12 s. Without a timeline it does nothing.
  void accessible_adjust(bool increment) override {
    const auto& timeline = view_.model_.compile_cycle().timeline();
    if (!timeline) return;
    const double step = core::ruler_step(timeline->bars);
    view_.model_.transport().seek(view_.model_.transport().position() + (increment ? step : -step));
  }
  // The playhead in seconds, over the piece (or as far as the playhead).
  double accessible_number() const override { return view_.model_.transport().position(); }
  tw::AccessibleRange accessible_range() const override {
    const auto& timeline = view_.model_.compile_cycle().timeline();
    if (!timeline) return {};
    // The top grows to the playhead when it is past the end, so the reported value stays in range.
    return {0, std::fmax(timeline->duration_sec, accessible_number()), core::ruler_step(timeline->bars)};
  }
  void accessible_set(double seconds) override { view_.model_.transport().seek(seconds); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // dragging_ alone gates moves. start_x_ lets ruler_drag_ compare each later x with where the
    // press began.
    dragging_ = true;
    start_x_ = event->position().x();
    change(event->position().x());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_) change(event->position().x());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    // Ends the shared drag state so the next press starts fresh.
    view_.ruler_drag_.end();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Keypad arrows count as unmodified; any other modifier sends the key to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Up:
          accessible_adjust(true);
          return;
        case Qt::Key_Left:
        case Qt::Key_Down:
          accessible_adjust(false);
          return;
        default:
          break;
      }
    }
    TimeCanvas::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    TimeCanvas::focusInEvent(event);
    // Repainted to add the focus outline.
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    TimeCanvas::focusOutEvent(event);
    // Repainted to remove the focus outline.
    update();
  }
  void paintEvent(QPaintEvent* event) override {
    TimeCanvas::paintEvent(event);
    if (!hasFocus()) return;
    // The focus: a hairline in the accent colour inside the edge.
    QPainter p(this);
    p.setPen(QPen(tw::token_color(td::ColorToken::accent, *this), 1));
    // The half-point inset puts the 1-point line on the edge pixels instead of straddling them.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }

 private:
  void change(double x) {
    // Reads the keys' state at this moment rather than the state at the press.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    // ruler_drag_ decides from the start x, the current x and Shift whether this is a seek, a
    // cycle or nothing.
    const core::RulerAction action = view_.ruler_drag_.change(view_.axis_.value(), start_x_, x, shift);
    switch (action.kind) {
      case core::RulerAction::Kind::seek:
        view_.model_.transport().seek(action.start);
        break;
      case core::RulerAction::Kind::cycle:
        // A cycle drag turns the loop on and stores its bounds as a studio edit.
        view_.model_.studio_edits().set_loop(true, action.start, action.end);
        break;
      case core::RulerAction::Kind::none:
        break;
    }
  }

  StudioTimelineView& view_;
  bool dragging_ = false;
  double start_x_ = 0;
};

// The strip over a header's lower edge: dragging it sets the lane's height
// to its height when the drag began plus the vertical movement.
class ResizeStrip final : public QWidget {
 public:
  // A child of the header; place() sizes it along the header's lower edge and raises it above the
  // header's other children.
  ResizeStrip(StudioTimelineView& view, TrackHeader& header) : QWidget(&header), view_(view), header_(header) {
    setCursor(Qt::SizeVerCursor);
    setAccessibleName({});
    setObjectName(QStringLiteral("lane-resize"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    // Global coordinates, because the header itself resizes under the cursor during the drag,
    // which would shift local ones.
    press_ = event->globalPosition();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    const QPointF d = event->globalPosition() - press_;
    const auto& track = header_.track();
    const double current = core::lane_height(view_.model_.project().studio(), track.name);
    // The current stored height is passed on every move. No value back means nothing is written.
    if (const auto height = view_.lane_resize_.change(track.name, current, d.x(), d.y()))
      view_.model_.studio_edits().set_track_height(track.name, *height);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = false;
    // Lets lane_resize_ drop the drag's starting height.
    view_.lane_resize_.end();
  }

 private:
  StudioTimelineView& view_;
  TrackHeader& header_;
  bool pressed_ = false;
  QPointF press_;
};

StudioTimelineView::StudioTimelineView(models::DocumentModel& model, StudioAxis& axis, QWidget* parent)
    : QWidget(parent), model_(model), axis_(axis) {
  setObjectName(QStringLiteral("studio-timeline"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  empty_ = new tw::EmptyState(qt_text(text::kEmptyTitle), qt_text(text::kEmptyMessage),
                              qt_text(text::kEmptySymbol));
  content_ = new QWidget;
  stack_->addWidget(empty_);
  stack_->addWidget(content_);

  title_ = new TokenLabel({}, td::fonts::label, td::ColorToken::textSecondary, content_);
  title_->set_elide(Qt::ElideRight);
  ruler_ = new RulerCanvas(*this);
  ruler_->setParent(content_);
  // Each overlay is a child of its canvas, so it sits on top and shares the canvas's coordinates.
  // Only the ruler's draws the head.
  ruler_head_ = new PlayheadOverlay(model_.transport(), axis_, true, ruler_);
  column_ = new QWidget(content_);
  lanes_ = new LanesCanvas(content_);
  lanes_head_ = new PlayheadOverlay(model_.transport(), axis_, false, lanes_);
  // Taps on the lanes, with their reveal flag, go to tap().
  lanes_->set_tap_handler([this](QPointF p, bool reveal) { tap(p, reveal); });

  // The canvases call their painters with their own size and appearance; without a timeline the
  // ruler draws nothing.
  ruler_->set_painter([this](double width, double, td::Appearance ap) {
    const auto& timeline = model_.compile_cycle().timeline();
    if (!timeline) return td::DisplayList{};
    return core::ruler_display(*timeline, core::ruler_cycle(model_.project().studio()), axis_.value(), width, ap);
  });
  lanes_->set_painter([this](double width, double height, td::Appearance ap) {
    return lanes_list(width, height, ap, std::nullopt);
  });
  // The strip variant passes its left and right bounds through to lanes_display.
  lanes_->set_strip_painter([this](double width, double height, td::Appearance ap, double left, double right) {
    return lanes_list(width, height, ap, std::pair{left, right});
  });

  connect(&model_.compile_cycle(), &models::CompileCycle::timelineChanged, this, &StudioTimelineView::timeline_changed);
  // Headers are refreshed and re-placed because lane heights come from the project's studio data.
  connect(&model_.project(), &models::DocumentProject::bundleChanged, this, [this] {
    for (TrackHeader* h : headers_) h->refresh();
    place();
    redraw();
  });
  connect(&model_.studio_edits(), &models::StudioEdits::selectedTrackChanged, this, [this] {
    for (TrackHeader* h : headers_) h->refresh();
    lanes_->invalidate();
  });
  connect(&model_.preview_export(), &models::PreviewExport::stemsChanged, this, &StudioTimelineView::stems_changed);
  connect(&model_.preview_export(), &models::PreviewExport::previewRevisionChanged, lanes_, &TimeCanvas::invalidate);
  connect(&model_.compile_cycle(), &models::CompileCycle::compiledRevisionChanged, lanes_, &TimeCanvas::invalidate);
  // Each header gets its track's meter by strip ID, or an empty level when none is reported.
  connect(&model_.transport(), &models::Transport::metersChanged, this, [this] {
    const auto& meters = model_.transport().meters();
    for (TrackHeader* h : headers_) {
      const auto it = meters.find(models::StripID{tonvel_bridge::StripKind::track,
                                                  static_cast<std::uint32_t>(h->track().id)});
      h->set_meter(it != meters.end() ? it->second : td::MeterLevel{});
    }
  });
  connect(&model_.transport(), &models::Transport::positionChanged, this, [this] {
    ruler_->set_value(QString::fromStdString(core::ruler_accessible_value(model_.transport().position())));
  });
  // Seeded before connecting so the first axis change scrolls by the true difference.
  drawn_axis_ = axis_.value();
  connect(&axis_, &StudioAxis::changed, this, &StudioTimelineView::axis_changed);
  // timeline_changed calls stems_changed again; both run once here to fill everything.
  stems_changed();
  timeline_changed();
}

StudioTimelineView::~StudioTimelineView() = default;

// One height per track, from the project's studio data; empty without a timeline.
std::vector<double> StudioTimelineView::heights() const {
  const auto& timeline = model_.compile_cycle().timeline();
  if (!timeline) return {};
  return core::lane_heights(model_.project().studio(), *timeline);
}

TrackHeader* StudioTimelineView::header(std::int64_t id) const {
  // Linear search by track id; nullptr when no header matches.
  const auto it = std::ranges::find_if(headers_, [id](TrackHeader* h) { return h->track().id == id; });
  return it != headers_.end() ? *it : nullptr;
}

void StudioTimelineView::timeline_changed() {
  const auto& timeline = model_.compile_cycle().timeline();
  stack_->setCurrentWidget(timeline ? content_ : empty_);
  if (timeline) {
    title_->set_full_text(QString::fromStdString(timeline->title));
    lanes_->set_value(QString::fromStdString(core::lanes_accessible_value(timeline->tracks.size(), timeline->duration_sec)));
  }
  ruler_->set_value(QString::fromStdString(core::ruler_accessible_value(model_.transport().position())));
  stems_changed();
  // Headers are synced before place() so new headers get their geometry in the same pass.
  sync_headers();
  place();
  redraw();
}

// Reuses the header whose id matches each track and removes it from headers_ as it is claimed, so
// whatever remains in headers_ belongs to vanished tracks. next follows the timeline's track
// order.
void StudioTimelineView::sync_headers() {
  const auto& timeline = model_.compile_cycle().timeline();
  std::vector<TrackHeader*> next;
  if (timeline) {
    for (const auto& track : timeline->tracks) {
      TrackHeader* h = header(track.id);
      if (h != nullptr) {
        // Updated in place: a chip pressed right now keeps its press.
        if (!(h->track() == track)) h->set_track(track);
        std::erase(headers_, h);
      } else {
        h = new TrackHeader(model_, track, column_);
        // The strip is a child of the header, so it goes with it.
        new ResizeStrip(*this, *h);
        h->show();
      }
      next.push_back(h);
    }
  }
  // deleteLater defers deletion to the event loop, so the headers are hidden now to leave the
  // screen at once.
  for (TrackHeader* gone : headers_) gone->deleteLater();
  for (TrackHeader* gone : headers_) gone->hide();
  headers_ = std::move(next);
}

void StudioTimelineView::stems_changed() {
  // stems_ holds one entry per timeline track, in track order, with nullptr where there is no
  // stem. It points into the decoders that stem_sources_ owns, so both are rebuilt together.
  stem_sources_.clear();
  stems_.clear();
  const auto& timeline = model_.compile_cycle().timeline();
  if (timeline) {
    const auto& stems = model_.preview_export().stems();
    for (const auto& track : timeline->tracks) {
      const auto it = stems.find(track.name);
      // A stem entry found under the track's name but empty counts as missing.
      if (it != stems.end() && it->second) {
        stem_sources_.push_back(std::make_unique<core::DecodedWaveformAudio>(it->second));
        stems_.push_back(stem_sources_.back().get());
      } else {
        stems_.push_back(nullptr);
      }
    }
  }
  lanes_->invalidate();
}

void StudioTimelineView::place() {
  const std::vector<double> lane_heights = heights();
  const QSize area = content_->size();
  // The divider's pixel is taken off the height, which is clamped at zero for a tiny area.
  layout_ = core::TimelineLayout::make(area.width(), std::max(area.height() - kDivider, 0), lane_heights, scroll_y_);
  const int header_w = static_cast<int>(core::TimelineLayout::kHeaderWidth);
  const int ruler_h = static_cast<int>(core::TimelineLayout::kRulerHeight);
  const int lane_w = static_cast<int>(layout_.lane_width);
  const int viewport = static_cast<int>(layout_.viewport_height);
  const int inset = tw::to_px(td::metrics::inset);
  // The title sits in the header column above the headers, inset on both sides.
  title_->setGeometry(inset, 0, std::max(header_w - 2 * inset, 0), ruler_h);
  ruler_->setGeometry(header_w, 0, lane_w, ruler_h);
  // Overlay geometry is in its canvas's coordinates, so it starts at 0,0.
  ruler_head_->setGeometry(0, 0, lane_w, ruler_h);
  column_->setGeometry(0, ruler_h + kDivider, header_w, viewport);
  lanes_->setGeometry(header_w, ruler_h + kDivider, lane_w, viewport);
  lanes_head_->setGeometry(0, 0, lane_w, viewport);
  // Headers start above the column's top by the effective scroll, so scrolled-away ones get a
  // negative y.
  double y = -layout_.effective_scroll;
  // Stops at the shorter list if headers and heights differ in count.
  for (std::size_t i = 0; i < headers_.size() && i < lane_heights.size(); ++i) {
    TrackHeader* h = headers_[i];
    // Edges are rounded from the running total, so rounding never adds up: heights 40.4 and 40.4
    // give edges 0, 40 and 81, not 0, 40 and 80.
    const int top = static_cast<int>(std::lround(y));
    const int bottom = static_cast<int>(std::lround(y + lane_heights[i]));
    h->setGeometry(0, top, header_w, bottom - top);
    if (auto* strip = h->findChild<QWidget*>(QStringLiteral("lane-resize"), Qt::FindDirectChildrenOnly)) {
      const int strip_h = static_cast<int>(core::TimelineLayout::kResizeStripHeight);
      strip->setGeometry(0, h->height() - strip_h, header_w, strip_h);
      strip->raise();
    }
    y += lane_heights[i];
  }
}

void StudioTimelineView::redraw() {
  ruler_->invalidate();
  lanes_->invalidate();
}

// Collects each track's colour, whether the preview matches the compiled revision, and the current
// axis, scroll and cycle, then hands them to core::lanes_display.
td::DisplayList StudioTimelineView::lanes_list(double width, double height, td::Appearance ap,
                                               std::optional<std::pair<double, double>> strip) const {
  const auto& timeline = model_.compile_cycle().timeline();
  if (!timeline) return td::DisplayList{};
  const std::vector<double> lane_heights = heights();
  std::vector<td::Rgba> colors;
  colors.reserve(timeline->tracks.size());
  for (const auto& track : timeline->tracks) colors.push_back(td::track_color(model_.studio_edits().color_index(track)).resolve(ap));
  // True only when the preview comes from the same revision as the compiled timeline.
  const bool current = model_.preview_export().preview_revision() == model_.compile_cycle().compiled_revision();
  return core::lanes_display(core::LanesInput{*timeline, stems_, current, lane_heights, colors,
                                              model_.studio_edits().selected_track(), axis_.value(), layout_.effective_scroll,
                                              core::lanes_cycle(model_.project().studio()), width, height, ap, strip});
}

void StudioTimelineView::axis_changed() {
  const core::TimeAxis now = axis_.value();
  const core::TimeAxis before = std::exchange(drawn_axis_, now);
  // A zoom change moves every time by a different amount, so both canvases redraw in full; a pure
  // pan only shifts what is drawn.
  if (now.points_per_second != before.points_per_second) {
    redraw();
    return;
  }
  // Time t lies at (t - origin) × pps: the content moves right by the
  // origin's fall in points.
  const double dx = (before.origin - now.origin) * now.points_per_second;
  ruler_->scroll_by(dx);
  lanes_->scroll_by(dx);
}

void StudioTimelineView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// Paints the panel, the well behind the title and the divider under the ruler. Without a timeline
// it paints nothing and the empty state shows.
void StudioTimelineView::paintEvent(QPaintEvent*) {
  if (!model_.compile_cycle().timeline()) return;
  QPainter p(this);
  const auto ap = tw::appearance_of(*this);
  p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::panel, ap)));
  const int header_w = static_cast<int>(core::TimelineLayout::kHeaderWidth);
  const int ruler_h = static_cast<int>(core::TimelineLayout::kRulerHeight);
  p.fillRect(QRect(0, 0, header_w, ruler_h), tw::to_qcolor(td::color(td::ColorToken::well, ap)));
  p.fillRect(QRect(0, ruler_h, width(), kDivider), tw::to_qcolor(td::color(td::ColorToken::hairline, ap)));
}

// Zooms the shared axis by factor around x, given in lane coordinates.
void StudioTimelineView::zoom(double factor, double x) { axis_.set(axis_.value().zoomed(factor, x)); }

void StudioTimelineView::wheelEvent(QWheelEvent* event) {
  if (!model_.compile_cycle().timeline()) return;
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  const core::WheelDelta delta = core::normalise_wheel({double(pixels.x()), double(pixels.y())},
                                                       {double(angle.x()), double(angle.y())});
  const auto mods = event->modifiers();
  const core::WheelModifiers modifiers{mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::AltModifier),
                                       mods.testFlag(Qt::ShiftModifier)};
  // Converted to lane coordinates by taking off the header width.
  const double x = content_->mapFrom(this, event->position()).x() - core::TimelineLayout::kHeaderWidth;
  const core::TimelineScroll now =
      core::scroll({axis_.value(), scroll_y_}, delta, modifiers, x, layout_.max_scroll);
  event->accept();
  // place() recomputes layout_ first, so the lanes then shift by the change in effective_scroll
  // rather than by the requested amount.
  if (now.scroll_y != scroll_y_) {
    const double before = layout_.effective_scroll;
    scroll_y_ = now.scroll_y;
    place();
    // The lanes move up by as much as the scroll grew.
    lanes_->scroll_by(0, before - layout_.effective_scroll);
  }
  axis_.set(now.axis);
}

bool StudioTimelineView::event(QEvent* event) {
  // Pinch zoom over a timeline is handled and consumed here; other gestures and other events go to
  // the base class.
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture && model_.compile_cycle().timeline()) {
      const double x = content_->mapFrom(this, gesture->position()).x() - core::TimelineLayout::kHeaderWidth;
      axis_.set(core::pinch(axis_.value(), gesture->value(), x));
      return true;
    }
  }
  // Colours depend on the appearance, so both canvases redraw; the event still goes on.
  if (event->type() == QEvent::PaletteChange) redraw();
  return QWidget::event(event);
}

// Hit-tests the tap in lane coordinates. A hit selects its track if it is not already selected
// and, when the hit asks for it, has sources reveal its file range.
void StudioTimelineView::tap(QPointF point, bool reveal) {
  const auto& timeline = model_.compile_cycle().timeline();
  if (!timeline) return;
  const std::vector<double> lane_heights = heights();
  const std::string main = model_.project().main_path();
  const auto hit = core::tap(*timeline, lane_heights, axis_.value(), point.x(), point.y(), layout_.effective_scroll,
                             reveal, main);
  if (!hit) return;
  if (model_.studio_edits().selected_track() != hit->track) model_.studio_edits().set_selected_track(hit->track);
  if (hit->reveal) model_.sources().reveal(hit->reveal->file, hit->reveal->utf8_start, hit->reveal->utf8_end);
}

}  // namespace tonvel_ui::views

/*
 * Builds the studio workspace: a control bar (dock picker, mixer detach, snap grid, fit and zoom),
 * then a vertical splitter with the timeline above and a dock panel below. A StudioAxis shared
 * with the timeline holds the visible time window. Zoom, fit and transport following edit the
 * working copy view_ and publish its axis. The axis's changed signal runs axis_changed, which
 * copies it back and mirrors the zoom slider and readout. The dock choice and snap mode are read
 * from settings, so the bar shows stored values. Fitting waits until the event filter has seen the
 * splitter with a real width.
 */
#include "tonvel_ui/views/studio/studio_space.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_design/widgets/accessible_choice.hpp"
#include "tonvel_design/widgets/accessible_hidden.hpp"
#include "tonvel_design/widgets/accessible_tabs.hpp"
#include "tonvel_design/widgets/indicators.hpp"
#include "tonvel_design/widgets/paint.hpp"
#include "tonvel_design/widgets/value_slider.hpp"
#include "tonvel_ui/models/compile_cycle.hpp"
#include "tonvel_ui/models/document_model.hpp"
#include "tonvel_ui/models/transport.hpp"
#include "tonvel_ui/models/settings_store.hpp"
#include "tonvel_ui/models/shared_setting.hpp"
#include "tonvel_ui/views/design_names.hpp"
#include "tonvel_ui/views/lab_text.hpp"
#include "tonvel_ui/views/qt_text.hpp"
#include "tonvel_ui/views/studio/studio_axis.hpp"
#include "tonvel_ui/views/studio/studio_timeline_view.hpp"

namespace tonvel_ui::views {

namespace {

constexpr int kBarHeight = 34;
// Room under the bar's row for its bottom rule.
constexpr int kBarRule = 1;
constexpr int kBarSpacing = 12;
constexpr int kDividerHeight = 16;
constexpr int kSnapWidth = 150;
constexpr int kDockMinHeight = 150;
constexpr int kDockIdealHeight = 330;
constexpr int kTimelineMinHeight = 120;
constexpr int kZoomWidth = 160;
constexpr int kReadoutWidth = 96;
// The slider works in thousandths of its natural-logarithm value.
constexpr double kZoomScale = 1000;

// The row's background.
class StudioBar final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const auto ap = tw::appearance_of(*this);
    p.fillRect(rect(), tw::to_qcolor(td::color(td::ColorToken::well, ap)));
    // The last pixel row is the bottom rule that kBarRule keeps the row's controls off.
    p.fillRect(QRect(0, height() - 1, width(), 1), tw::to_qcolor(td::color(td::ColorToken::hairline, ap)));
  }
};

// A 1-point vertical rule, 16 points high.
class BarDivider final : public QWidget {
 public:
  BarDivider() { setFixedSize(1, kDividerHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), tw::token_color(td::ColorToken::hairline, *this));
  }
};

// The zoom slider tells assistive technologies the points per second.
class ZoomSlider final : public tw::ValueSlider {
 public:
  ZoomSlider() : tw::ValueSlider(Qt::Horizontal) {
    // The ends are natural logs scaled by 1000. A single step of 100 multiplies the points per
    // second by e^0.1 ≈ 1.105, and a page step of 500 by e^0.5 ≈ 1.65.
    setRange(static_cast<int>(std::lround(core::kZoomSliderMin * kZoomScale)),
             static_cast<int>(std::lround(core::kZoomSliderMax * kZoomScale)));
    setSingleStep(100);
    setPageStep(500);
  }
  QString accessible_value() const override {
    return QString::fromStdString(core::zoom_accessible_value(number_at(value())));
  }

 protected:
  // Position 4605 gives e^4.605 ≈ 100 points per second. position_of(100) rounds ln(100) × 1000 =
  // 4605.17 back to 4605.
  double number_at(int position) const override { return std::exp(position / kZoomScale); }
  int position_of(double pps) const override {
    // A non-positive rate has no logarithm, so it maps to the slider's minimum.
    return pps > 0 ? static_cast<int>(std::lround(std::log(pps) * kZoomScale)) : minimum();
  }
};

// Returns an unparented button; adding it to a layout later gives it its parent.
QToolButton* bar_button(const QString& title, const QString& help) {
  auto* button = new QToolButton;
  button->setText(title);
  button->setToolTip(help);
  button->setAutoRaise(true);
  // Tab reaches them; Space stays the workspace's.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

StudioSpace::StudioSpace(models::DocumentModel& model, models::SettingsStore& settings, QWidget* parent)
    : QWidget(parent),
      model_(model),
      settings_(settings),
      dock_setting_(new models::SharedSetting(settings, core::settings::kStudioDock, this)),
      axis_(new StudioAxis(this)) {
  setObjectName(QStringLiteral("studio-space"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new StudioBar;
  bar->setObjectName(QStringLiteral("studio-controls"));
  bar->setFixedHeight(kBarHeight);
  auto* row = new QHBoxLayout(bar);
  const int inset = tw::to_px(td::metrics::inset);
  row->setContentsMargins(inset, 0, inset, kBarRule);
  row->setSpacing(kBarSpacing);

  dock_picker_ = new QWidget;
  dock_picker_->setObjectName(QStringLiteral("studio-dock"));
  dock_picker_->setAccessibleName(QStringLiteral("Dock"));
  auto* picker_row = new QHBoxLayout(dock_picker_);
  picker_row->setContentsMargins(0, 0, 0, 0);
  picker_row->setSpacing(0);
  mixer_button_ = bar_button(QStringLiteral("Mixer"), {});
  roll_button_ = bar_button(QStringLiteral("Piano Roll"), {});
  auto* group = new QButtonGroup(dock_picker_);
  tw::present_as_tab_list(*dock_picker_);
  // The two buttons share one QButtonGroup, which is exclusive by default, so checking one
  // unchecks the other.
  for (QAbstractButton* b : {mixer_button_, roll_button_}) {
    b->setCheckable(true);
    tw::present_as_tab(*b);
    group->addButton(b);
    picker_row->addWidget(b);
  }
  dock_picker_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(dock_picker_);
  // The choice is stored; every window's studio (this one too) follows
  // the stored value.
  connect(mixer_button_, &QAbstractButton::clicked, this, [this] { dock_setting_->set_value(qt_text(kDockMixer)); });
  connect(roll_button_, &QAbstractButton::clicked, this, [this] { dock_setting_->set_value(qt_text(kDockRoll)); });
  // show_dock sets which button is checked and emits dockChanged, so the buttons follow the stored
  // value, not the click itself.
  connect(dock_setting_, &models::SharedSetting::changed, this, &StudioSpace::show_dock);

  auto* detach = bar_button(QStringLiteral("Detach Mixer"), QStringLiteral("Open the mixer in its own floating panel"));
  connect(detach, &QAbstractButton::clicked, this, &StudioSpace::detachMixerRequested);
  row->addWidget(detach);
  row->addWidget(new BarDivider);

  snap_ = new QComboBox;
  snap_->setObjectName(QStringLiteral("studio-snap"));
  snap_->setAccessibleName(QStringLiteral("Snap"));
  snap_->setToolTip(QStringLiteral("Grid used when moving, resizing, adding and quantising notes"));
  snap_->setFixedWidth(kSnapWidth);
  snap_->setFocusPolicy(Qt::TabFocus);
  tw::present_as_choice(*snap_);
  for (const core::SnapModeRow& mode : core::kSnapModes) snap_->addItem(qt_text(mode.title), qt_text(mode.raw));
  {
    // An unknown stored value shows no selection (and counts as the default).
    const std::optional<QString> raw = settings_.picked(core::settings::kStudioSnap);
    // With no picked value the index is also -1, which leaves the box blank.
    snap_->setCurrentIndex(raw ? snap_->findData(*raw) : -1);
  }
  // activated fires only on a user's pick, not on the setCurrentIndex above, so loading never
  // writes the setting back.
  connect(snap_, &QComboBox::activated, this,
          [this](int index) { settings_.write(core::settings::kStudioSnap, snap_->itemData(index).toString()); });
  row->addWidget(snap_);
  row->addStretch(1);

  auto* fit = bar_button(QStringLiteral("Fit"), QStringLiteral("Show the whole composition"));
  fit->setObjectName(QStringLiteral("studio-fit"));
  connect(fit, &QAbstractButton::clicked, this, &StudioSpace::fitRequested);
  row->addWidget(fit);
  // The symbols either side of the slider are drawn only: the slider says
  // what it does.
  auto* smaller = new TokenLabel(QStringLiteral("−"), td::fonts::value, td::ColorToken::textTertiary);
  tw::hide_from_accessibility(*smaller);
  row->addWidget(smaller);
  zoom_ = new ZoomSlider;
  zoom_->setObjectName(QStringLiteral("studio-zoom"));
  zoom_->setAccessibleName(QStringLiteral("Zoom"));
  zoom_->setFixedWidth(kZoomWidth);
  zoom_->setFocusPolicy(Qt::TabFocus);
  // axis_changed blocks this signal while it moves the slider, so only user moves reach
  // zoom_moved.
  connect(zoom_, &QSlider::valueChanged, this, &StudioSpace::zoom_moved);
  row->addWidget(zoom_);
  auto* larger = new TokenLabel(QStringLiteral("+"), td::fonts::value, td::ColorToken::textTertiary);
  tw::hide_from_accessibility(*larger);
  row->addWidget(larger);
  readout_ = new TokenLabel({}, td::fonts::value, td::ColorToken::textSecondary);
  readout_->setObjectName(QStringLiteral("studio-zoom-readout"));
  readout_->setFixedWidth(kReadoutWidth);
  readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(readout_);
  column->addWidget(bar);

  split_ = new QSplitter(Qt::Vertical);
  split_->setObjectName(QStringLiteral("studio-split"));
  // Neither pane can collapse below its minimum height. The stretch factors give any added height
  // to the timeline only.
  split_->setChildrenCollapsible(false);
  timeline_ = new StudioTimelineView(model_, *axis_);
  timeline_->setMinimumHeight(kTimelineMinHeight);
  dock_ = new QWidget;
  dock_->setObjectName(QStringLiteral("studio-dock-panel"));
  dock_->setMinimumHeight(kDockMinHeight);
  dock_layout_ = new QVBoxLayout(dock_);
  dock_layout_->setContentsMargins(0, 0, 0, 0);
  split_->addWidget(timeline_);
  split_->addWidget(dock_);
  split_->setStretchFactor(0, 1);
  split_->setStretchFactor(1, 0);
  // 360 against 330 acts as a ratio that the splitter applies to its real height.
  split_->setSizes({kTimelineMinHeight * 3, kDockIdealHeight});
  // Watched so eventFilter can learn when the splitter first has a usable width.
  split_->installEventFilter(this);
  column->addWidget(split_, 1);

  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
  // The key works only while the focus is inside this workspace.
  space->setContext(Qt::WidgetWithChildrenShortcut);
  connect(space, &QShortcut::activated, this, &StudioSpace::toggle_play);

  connect(axis_, &StudioAxis::changed, this, &StudioSpace::axis_changed);
  connect(&model_.transport(), &models::Transport::positionChanged, this, &StudioSpace::followed);
  // Refits only when the duration differs from the last one seen, and without forcing. The readout
  // is refreshed every time because it also shows the timeline's sample rate.
  connect(&model_.compile_cycle(), &models::CompileCycle::timelineChanged, this, [this] {
    const std::optional<double> now = duration();
    if (now != last_duration_) {
      last_duration_ = now;
      try_fit(false);
    }
    axis_changed();
  });
  // Seeded here so the first compile counts as a duration change only if the value differs.
  last_duration_ = duration();
  // Shows the stored dock and brings the slider and readout in line with the axis's starting
  // value.
  show_dock();
  axis_changed();
}

StudioSpace::~StudioSpace() = default;

// Empty while no timeline has been compiled.
std::optional<double> StudioSpace::duration() const {
  const auto& timeline = model_.compile_cycle().timeline();
  if (!timeline) return std::nullopt;
  return timeline->duration_sec;
}

QString StudioSpace::dock_panel() const {
  // Anything but the two panels reads as the mixer.
  return dock_setting_->value();
}

// A missing or unrecognised stored value falls back to kDefaultSnapMode.
core::SnapMode StudioSpace::snap_mode() const {
  return core::snap_mode_from_raw(settings_.read(core::settings::kStudioSnap).toStdString())
      .value_or(core::kDefaultSnapMode);
}

void StudioSpace::show_dock() {
  const QString panel = dock_panel();
  const bool roll = panel == qt_text(kDockRoll);
  roll_button_->setChecked(roll);
  mixer_button_->setChecked(!roll);
  // A placeholder for the chosen panel is built only while no real content is docked. The previous
  // placeholder is deleted first.
  if (dock_content_ == nullptr) {
    delete dock_empty_;
    dock_empty_ = new tw::EmptyState(roll ? QStringLiteral("Piano Roll") : QStringLiteral("Mixer"), {},
                                     roll ? QStringLiteral("pianokeys") : QStringLiteral("slider.vertical.3"));
    dock_layout_->addWidget(dock_empty_);
  }
  emit dockChanged(panel);
}

// Deletes the previously docked widget and the placeholder, then adds content to the dock layout.
// nullptr instead brings a placeholder back through show_dock. Passing the current content again
// does nothing.
void StudioSpace::set_dock_content(QWidget* content) {
  if (content == dock_content_) return;
  delete dock_content_;
  delete dock_empty_;
  dock_content_ = content;
  if (content != nullptr) {
    dock_layout_->addWidget(content);
  } else {
    show_dock();
  }
}

void StudioSpace::try_fit(bool force) {
  // The first fit waits for the area's real width.
  if (!laid_out_) return;
  // The axis is published only when fit reports that it changed the view.
  if (view_.fit(duration(), split_->width(), force)) set_view_axis();
}

// The forced fit, for an explicit request.
void StudioSpace::refit() { try_fit(true); }

// view_ is the working copy; this copies its axis into the shared StudioAxis.
void StudioSpace::set_view_axis() { axis_->set(view_.axis); }

void StudioSpace::axis_changed() {
  // Copied into view_ so that later zoom and follow steps start from the shared value.
  view_.axis = axis_->value();
  const double pps = view_.axis.points_per_second;
  {
    // Blocked so that matching the slider does not call zoom_moved and zoom again.
    const QSignalBlocker block(zoom_);
    // 250 points per second sets the slider to lround(ln 250 × 1000) = 5521.
    zoom_->setValue(static_cast<int>(std::lround(std::log(pps) * kZoomScale)));
  }
  std::optional<std::int64_t> rate;
  if (const auto& timeline = model_.compile_cycle().timeline()) rate = timeline->master.sample_rate;
  readout_->set_full_text(QString::fromStdString(core::zoom_text(pps, rate)));
}

void StudioSpace::zoom_moved(int value) {
  // value / 1000 is the natural log of the wanted points per second (4605 becomes 4.605, about
  // 100), and the playhead position is passed along with it.
  view_.zoom_to(value / kZoomScale, model_.transport().position());
  set_view_axis();
}

void StudioSpace::followed() {
  // Pages by this workspace's lanes width; before it is laid out, by the
  // width a window of the default size has.
  view_.follow(model_.transport().position(), model_.transport().is_playing(),
               laid_out_ ? std::optional<double>(split_->width()) : std::nullopt);
  set_view_axis();
}

void StudioSpace::toggle_play() {
  if (model_.transport().is_playing()) {
    model_.transport().pause();
  } else {
    model_.transport().play();
  }
}

bool StudioSpace::eventFilter(QObject* watched, QEvent* event) {
  // The area's first showing (its layout done) and later resizes give the
  // width fitting and paging use.
  const bool shown = event->type() == QEvent::Show || (event->type() == QEvent::Resize && split_->isVisible());
  // A width of 0 means the layout has not sized the splitter yet. Once laid_out_ is set, nothing
  // here clears it.
  if (watched == split_ && shown && split_->width() > 0) {
    laid_out_ = true;
    try_fit(false);
  }
  // The event is passed on, never consumed.
  return QWidget::eventFilter(watched, event);
}

}  // namespace tonvel_ui::views
